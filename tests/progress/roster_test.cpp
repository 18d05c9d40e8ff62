// The roster utilityEngine builds at creation, and its two development listings.
#include <map>
#include <set>

#include "progress_support.h"

namespace progress_test {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

using Roster = ProgressTest;

// Nothing is called between adding the component and reading playerList, so the roster has to be
// complete by the time add returns.
TEST_F(Roster, CreationBuildsTheRosterInIdOrderAndKeepsItsObject) {
  testing_support::FakeObject holder("UtilityEngine");
  utilityEngine& engine = holder.add<utilityEngine>();

  ASSERT_EQ(engine.playerList.size(), 1000u);
  for (std::size_t p = 0; p < engine.playerList.size(); ++p) {
    // Ids start at 1 and have no gaps: position 0 holds id 1 and position 999 holds id 1000.
    // ASSERT stops at the first mismatch, so a shifted roster gives one failure instead of a
    // thousand.
    ASSERT_EQ(engine.playerList[p].id, static_cast<int>(p) + 1) << "position " << p;
    ASSERT_EQ(engine.playerList[p].name, testName(static_cast<int>(p) + 1)) << "position " << p;
  }
  EXPECT_EQ(utilityEngine::Instance(), &engine);
  EXPECT_TRUE(holder.keptAlive);

  // A default entry has id 0, which lies outside the roster's 1 to 1000 and so cannot be mistaken
  // for a loaded player.
  const footballPlayer blank;
  EXPECT_EQ(blank.id, 0);
  EXPECT_EQ(blank.name, "");
}

TEST_F(Roster, ByteOrderMarkAndCrlfLineEndsAreRead) {
  // The mark sits directly before the first id, so the check on the front entry fails if those
  // three bytes are taken as part of the number. A carriage return left on a line would show up in
  // the name.
  writeRoster("\xEF\xBB\xBF" + joinLines(rosterLines(), "\r\n"));
  testing_support::FakeObject holder("UtilityEngine");
  utilityEngine& engine = holder.add<utilityEngine>();
  ASSERT_EQ(engine.playerList.size(), 1000u);
  EXPECT_EQ(engine.playerList.front().id, 1);
  EXPECT_EQ(engine.playerList.front().name, testName(1));
  EXPECT_EQ(engine.playerList.back().name, testName(1000));
}

TEST_F(Roster, AMissingOrBrokenRosterIsRefused) {
  struct Case {
    const char* what;
    std::string roster;  // empty: no file
    const char* message;
  };
  auto lines = rosterLines();
  lines[499] = "501\t" + testName(500);
  const std::vector<Case> cases{
      {"missing", "", "is missing"},
      {"999 entries", joinLines(rosterLines(999)), "rule 2"},
      {"wrong id on line 500", joinLines(lines), "rule 3"},
  };
  for (const Case& c : cases) {
    // Removed before every case, so that "missing" really finds no file and no case reads the
    // roster of the one before.
    fs::remove(dir.path() / "roster.tsv");
    if (!c.roster.empty()) writeRoster(c.roster);
    // Made without a FakeObject, so that the explicit INIT_PLAYERS call inside the try block is
    // the one that throws.
    utilityEngine engine;
    try {
      utilityEngineTestAccess::INIT_PLAYERS(engine);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.what;
      EXPECT_THAT(e.what(), HasSubstr("roster.tsv")) << c.what;
    }
  }
}

TEST_F(Roster, PrintAllPlayersListsTheRosterInOrder) {
  testing_support::FakeObject holder("UtilityEngine");
  utilityEngine& engine = holder.add<utilityEngine>();
  // Drops whatever creation logged, since the comparison below is exact.
  trace.clear();
  utilityEngineTestAccess::PRINT_ALL_PLAYERS(engine);

  std::vector<std::string> expected;
  for (int id = 1; id <= 1000; ++id) expected.push_back("SS! i: " + std::to_string(id) + ", name: " + testName(id));
  EXPECT_THAT(trace.logs(), ElementsAreArray(expected));
}

TEST_F(Roster, CheckSameNamesTheFirstOtherEntryOfARepeatedName) {
  struct Case {
    const char* what;
    std::vector<std::string> names;  // ids 1, 2, ...
    std::vector<std::string> lines;
  };
  // Each entry that shares its name gives one line, which carries the id of the first other
  // holder, not its own. With ids 1, 2 and 4 alike, entry 1 finds 2, entry 2 finds 1 and entry 4
  // finds 1.
  const std::vector<Case> cases{
      {"no repeats", {"Ann Bee", "Cid Dee", "Eve Fox"}, {}},
      {"only the case differs", {"Ann Bee", "ann bee"}, {}},
      {"one pair", {"Ann Bee", "Cid Dee", "Ann Bee"}, {"SS! i: 3, name: Ann Bee", "SS! i: 1, name: Ann Bee"}},
      {"three of a name",
       {"Ann Bee", "Ann Bee", "Cid Dee", "Ann Bee"},
       {"SS! i: 2, name: Ann Bee", "SS! i: 1, name: Ann Bee", "SS! i: 1, name: Ann Bee"}},
  };
  for (const Case& c : cases) {
    utilityEngine engine;
    for (std::size_t i = 0; i < c.names.size(); ++i) engine.playerList.push_back({static_cast<int>(i) + 1, c.names[i]});
    trace.clear();
    utilityEngineTestAccess::CHECK_SAME(engine);
    EXPECT_THAT(trace.logs(), ElementsAreArray(c.lines)) << c.what;
  }
}

TEST_F(Roster, DemoRosterHasThreeRepeatedNames) {
  // Has to come before the component is added, because the roster is read during creation.
  resources.setDir(assetsDir());
  testing_support::FakeObject holder("UtilityEngine");
  utilityEngine& engine = holder.add<utilityEngine>();
  ASSERT_EQ(engine.playerList.size(), 1000u);

  trace.clear();
  utilityEngineTestAccess::CHECK_SAME(engine);
  const auto lines = trace.logs();
  ASSERT_EQ(lines.size(), 6u);
  // Three names, each reported once under each of its two ids.
  std::map<std::string, std::set<std::string>> idsByName;
  for (const auto& l : lines) {
    const auto comma = l.find(", name: ");
    ASSERT_NE(comma, std::string::npos) << l;
    // The separator is 8 characters long, so "SS! i: 3, name: Ann Bee" splits into "Ann Bee" as
    // the key and "SS! i: 3" as the value.
    idsByName[l.substr(comma + 8)].insert(l.substr(0, comma));
  }
  ASSERT_EQ(idsByName.size(), 3u);
  // The set merges equal ids, so a name reported twice under the same id would count 1 here even
  // though the total of six lines still held.
  for (const auto& [name, ids] : idsByName) EXPECT_EQ(ids.size(), 2u) << name;
}

}  // namespace
}  // namespace progress_test
