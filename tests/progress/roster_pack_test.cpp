// The content pack check: the roster rules, the pictures, and the messages printed for them.
#include <functional>
#include <map>
#include <set>

#include "progress/roster_pack.h"
#include "progress_support.h"

namespace progress_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<std::string> problemLines(const progress::RosterCheck& check) {
  std::vector<std::string> out;
  for (const auto& p : check.problems) out.push_back(progress::formatProblem(p));
  return out;
}

const std::string kRule2 = "rule 2 (the id on line N is N, in plain digits)";
const std::string kRule4Empty = "rule 4 (every name non-empty)";
const std::string kRule4Plain =
    "rule 4 (names of 3 to 23 plain ASCII characters: one to four words of letters and . - ' split by single spaces)";

TEST(RosterRules, DemoRosterKeepsTheRulesWithThreeRepeatedNames) {
  const auto text = progress::readFile(assetsDir() / "roster.tsv");
  ASSERT_TRUE(text);
  const progress::RosterCheck check = progress::checkRoster(*text);
  EXPECT_THAT(problemLines(check), IsEmpty());
  ASSERT_EQ(check.players.size(), 1000u);

  std::map<std::string, std::vector<int>> idsByName;
  for (const auto& p : check.players) idsByName[p.name].push_back(p.id);
  EXPECT_EQ(idsByName.size(), 997u);
  int repeated = 0;
  for (const auto& [name, ids] : idsByName) {
    EXPECT_LE(ids.size(), 2u) << name;
    repeated += ids.size() == 2;
  }
  EXPECT_EQ(repeated, 3);
}

TEST(RosterRules, PlainNames) {
  const std::vector<std::string> good{"M. Okonkwe", "Dario Velkan", "Jon-Eric Sammet", "Tomas O'Brann", "Abe",
                                      "Ab Cd Ef Gh", "Velinho", std::string(23, 'x')};
  const std::vector<std::string> bad{"Ab",        std::string(24, 'x'), "Jo  Ann", " Joe", "Joe ", "Jos\xC3\xA9 Luis",
                                     "R2 Dee",    "Ab Cd Ef Gh Ij",      "Joe\tAnn", "Joe - Ann", "Joe_Ann", "..."};
  for (const auto& n : good) EXPECT_TRUE(progress::isPlainName(n)) << '"' << n << '"';
  for (const auto& n : bad) EXPECT_FALSE(progress::isPlainName(n)) << '"' << n << '"';
}

TEST(RosterRules, EveryProblemIsReportedByRuleWithItsLines) {
  struct Case {
    const char* what;
    std::function<void(std::vector<std::string>&)> change;
    std::vector<std::string> problems;
  };
  const std::vector<Case> cases{
      {"good", [](auto&) {}, {}},
      {"repeated names", [](auto& l) { l[7] = "8\t" + testName(1); }, {}},
      {"wrong ids", [](auto& l) { l[4] = "6\tAnn Bee";
         l[8] = "10\tCid Dee"; }, {kRule2 + ": lines 5, 9"}},
      {"ids not plain digits",
       [](auto& l) { l[2] = "+3\tAnn Bee";
         l[3] = "04\tCid Dee";
         l[5] = " 6\tEve Fox";
         l[6] = "seven\tGus Hay"; },
       {kRule2 + ": lines 3, 4, 6, 7"}},
      {"empty names", [](auto& l) { l[9] = "10\t";
         l[10] = "11"; }, {kRule4Empty + ": lines 10, 11"}},
      {"names not plain", [](auto& l) { l[0] = "1\tAl";
         l[99] = "100\tJo\tAnn"; }, {kRule4Plain + ": lines 1, 100"}},
      {"999 entries", [](auto& l) { l.pop_back(); }, {"rule 1 (exactly 1000 entries): found 999"}},
      {"1001 entries", [](auto& l) { l.push_back("1001\tAnn Bee"); }, {"rule 1 (exactly 1000 entries): found 1001"}},
      {"an empty line at the end",
       [](auto& l) { l.push_back(""); },
       {"rule 1 (exactly 1000 entries): found 1001", kRule2 + ": line 1001", kRule4Empty + ": line 1001"}},
      {"all rules at once",
       [](auto& l) { l.pop_back();
         l[1] = "3\t";
         l[2] = "3\tX"; },
       {"rule 1 (exactly 1000 entries): found 999", kRule2 + ": line 2", kRule4Empty + ": line 2",
        kRule4Plain + ": line 3"}},
      {"many wrong ids",
       [](auto& l) {
         for (int i = 0; i < 25; ++i) l[i] = "0\tAnn Bee";
       },
       {kRule2 + ": lines 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20 and 5 more"}},
  };
  for (const Case& c : cases) {
    auto lines = rosterLines();
    c.change(lines);
    const auto check = progress::checkRoster(joinLines(lines));
    EXPECT_EQ(problemLines(check), c.problems) << c.what;
    EXPECT_EQ(check.ok(), c.problems.empty()) << c.what;
  }
}

TEST(RosterRules, LineEndsAndByteOrderMark) {
  const auto lines = rosterLines();
  std::string noFinalNewline = joinLines(lines);
  noFinalNewline.pop_back();
  for (const std::string& text : {noFinalNewline, joinLines(lines, "\r\n"), "\xEF\xBB\xBF" + joinLines(lines)}) {
    const auto check = progress::checkRoster(text);
    EXPECT_THAT(problemLines(check), IsEmpty());
    ASSERT_EQ(check.players.size(), 1000u);
    EXPECT_EQ(check.players.front().id, 1);
    EXPECT_EQ(check.players.back().name, testName(1000));
  }
  EXPECT_THAT(problemLines(progress::checkRoster("")), ElementsAre("rule 1 (exactly 1000 entries): found 0"));
}

const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "rest of the picture";

TEST(ContentPack, GoodPackWithPictures) {
  TempDir dir;
  writeFile(dir.path() / "roster.tsv", joinLines(rosterLines()));
  for (int id = 1; id <= 1000; ++id) writeFile(dir.path() / "players" / (std::to_string(id) + ".png"), kPng);

  const auto check = progress::checkPack(dir.path(), true);
  EXPECT_TRUE(check.ok());
  EXPECT_EQ(check.pictures, 1000u);
  EXPECT_THAT(progress::formatReport(check),
              ElementsAre("content: " + dir.path().string() + " is good (1000 players, 1000 pictures)"));
  // Without the pictures check a pack without pictures is fine.
  fs::remove_all(dir.path() / "players");
  EXPECT_THAT(progress::formatReport(progress::checkPack(dir.path(), false)),
              ElementsAre("content: " + dir.path().string() + " is good (1000 players)"));
}

TEST(ContentPack, MissingAndUnreadablePicturesAreWarnings) {
  TempDir dir;
  writeFile(dir.path() / "roster.tsv", joinLines(rosterLines()));
  for (int id = 1; id <= 1000; ++id) writeFile(dir.path() / "players" / (std::to_string(id) + ".png"), kPng);
  fs::remove(dir.path() / "players" / "7.png");
  fs::remove(dir.path() / "players" / "700.png");
  writeFile(dir.path() / "players" / "8.png", "");
  writeFile(dir.path() / "players" / "9.png", "GIF89a, not a png");
  fs::remove(dir.path() / "players" / "10.png");
  fs::create_directory(dir.path() / "players" / "10.png");

  const auto check = progress::checkPack(dir.path(), true);
  EXPECT_TRUE(check.ok());
  EXPECT_EQ(check.pictures, 995u);
  const std::string d = dir.path().string();
  EXPECT_THAT(progress::formatReport(check),
              ElementsAre("content: " + d + ": warning: missing pictures (players/<id>.png): ids 7, 700",
                          "content: " + d + ": warning: unreadable pictures (empty or not PNG): ids 8, 9, 10",
                          "content: " + d + " can be used, with warnings (1000 players, 995 pictures)"));
}

TEST(ContentPack, ARosterProblemMakesThePackUnusable) {
  TempDir dir;
  const std::string d = dir.path().string();
  const std::string roster = (dir.path() / "roster.tsv").string();
  EXPECT_THAT(progress::formatReport(progress::checkPack(dir.path(), true)),
              ElementsAre("content: " + roster + ": missing", "content: " + d + " cannot be used (1 problem)"));

  auto lines = rosterLines();
  lines[4] = "6\tAnn Bee";
  lines[5] = "6\t";
  writeFile(dir.path() / "roster.tsv", joinLines(lines));
  const auto check = progress::checkPack(dir.path(), false);
  EXPECT_FALSE(check.ok());
  EXPECT_THAT(progress::formatReport(check),
              ElementsAre("content: " + roster + ": " + kRule2 + ": line 5", "content: " + roster + ": " + kRule4Empty + ": line 6",
                          "content: " + d + " cannot be used (2 problems)"));
}

}  // namespace
}  // namespace progress_test
