// The question order: made once per installation within three bands, stored, reloaded, and
// replaced when the stored text cannot serve; and the four answer choices of a question.
#include <algorithm>
#include <array>
#include <numeric>
#include <set>

#include "progress_support.h"

namespace progress_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::StartsWith;

// The roster positions of the question order, as the stored text writes them.
std::vector<int> positions(const utilityEngine& engine) {
  // Roster ids run from 1 to 1000 in line order, so an entry's position is its id less one: id 1
  // is written as 0. The result can be compared directly with what parseOrder returns, or, through
  // joined, with the stored text.
  std::vector<int> out;
  for (const footballPlayer* p : engine.playerShuffList) out.push_back(p->id - 1);
  return out;
}

std::string joined(const std::vector<int>& numbers) {
  std::string text;
  for (std::size_t i = 0; i < numbers.size(); ++i) text += (i ? "-" : "") + std::to_string(numbers[i]);
  return text;
}

// The list holds the roster's own entries, and each band is a permutation of its positions.
void expectBandedOrder(const utilityEngine& engine) {
  // The ASSERT lines here end only this helper, not the test that called it, so a test carries on
  // after a failed size or identity check. The id range is checked first because the id is then
  // used as an index into playerList.
  ASSERT_EQ(engine.playerShuffList.size(), 1000u);
  for (const footballPlayer* p : engine.playerShuffList) {
    ASSERT_GE(p->id, 1);
    ASSERT_LE(p->id, 1000);
    ASSERT_EQ(p, &engine.playerList[p->id - 1]) << "a copy, not the roster's entry";
  }
  std::vector<int> order = positions(engine);
  // Bands are half open, so 300 belongs to the second. Sorting a band and comparing it with
  // consecutive numbers proves two things at once: no position is missing or doubled, and none has
  // crossed from another band.
  for (auto [from, to] : {std::pair{0, 300}, {300, 600}, {600, 1000}}) {
    std::vector<int> band(order.begin() + from, order.begin() + to);
    std::sort(band.begin(), band.end());
    std::vector<int> expected(to - from);
    std::iota(expected.begin(), expected.end(), from);
    EXPECT_EQ(band, expected) << "band from " << from;
  }
}

using QuestionOrder = ProgressTest;

TEST_F(QuestionOrder, FirstCreationMakesStoresAndLoadsABandedOrder) {
  testing_support::FakeObject holder("UtilityEngine");
  utilityEngine& engine = holder.add<utilityEngine>();

  const std::string stored = store.values.getText("GAMEQQ_999", "");
  // The size follows from the numbers 0 to 999 written once each: 10 + 180 + 2700 = 2890 digits,
  // plus 999 separators, makes 3889 whatever the order.
  EXPECT_EQ(stored.size(), 3889u);
  EXPECT_THAT(ops, ElementsAre("GAMEQQ_999=" + stored, "save"));
  expectBandedOrder(engine);
  EXPECT_EQ(joined(positions(engine)), stored);

  // Forward Fisher-Yates per band: draws from [i, n) for i = 0 .. n-2.
  std::vector<std::pair<int, int>> ranges, expected;
  for (const auto& c : random.calls) ranges.push_back({c.min, c.max});
  // Each band draws from 0 again rather than from its own first position, so the expected ranges
  // restart at {0, n}. With n = 300 the last draw is {298, 300}; the three bands make 299 + 299 +
  // 399 = 997 draws.
  for (int n : {300, 300, 400})
    for (int i = 0; i < n - 1; ++i) expected.push_back({i, n});
  EXPECT_EQ(ranges, expected);
}

TEST_F(QuestionOrder, LaterLaunchesReloadTheStoredOrderUnchanged) {
  // Positions are copied out as numbers because the entries the list points to belong to an engine
  // that is gone by the time of the comparison.
  std::vector<int> first;
  {
    // The inner block ends the first component before the second is added. With the first still
    // registered, the second would remove itself and load nothing.
    testing_support::FakeObject holder("UtilityEngine");
    first = positions(holder.add<utilityEngine>());
  }
  EXPECT_EQ(utilityEngine::Instance(), nullptr) << "the destroyed component unregisters";
  // Clears the writes of the first creation, so that the empty checks below speak only of the
  // reload.
  takeOps();
  random.calls.clear();

  testing_support::FakeObject holder("UtilityEngine");
  utilityEngine& engine = holder.add<utilityEngine>();
  EXPECT_EQ(positions(engine), first);
  EXPECT_TRUE(ops.empty());
  EXPECT_TRUE(random.calls.empty());
}

TEST_F(QuestionOrder, AStoredOrderNamesRosterPositions) {
  std::vector<int> order;  // each band backwards
  for (auto [from, to] : {std::pair{0, 300}, {300, 600}, {600, 1000}})
    for (int p = to - 1; p >= from; --p) order.push_back(p);
  // Writing to the inner values skips the logging setText, so ops stays empty unless the engine
  // itself writes.
  store.values.texts["GAMEQQ_999"] = joined(order);

  testing_support::FakeObject holder("UtilityEngine");
  utilityEngine& engine = holder.add<utilityEngine>();
  EXPECT_EQ(positions(engine), order);
  // Backwards, the first band starts at position 299, which is id 300, and the last band ends at
  // position 600, which is id 601. A mix-up of ids and positions would shift both by one.
  EXPECT_EQ(engine.playerShuffList.front()->id, 300);
  EXPECT_EQ(engine.getPlayer(0).id, 300);
  EXPECT_EQ(engine.getPlayer(999).id, 601);
  EXPECT_TRUE(ops.empty());
}

TEST_F(QuestionOrder, AfterAWonRunResetAndLoadMakeANewOrder) {
  testing_support::FakeObject holder("UtilityEngine");
  utilityEngine& engine = holder.add<utilityEngine>();
  const std::string before = utilityEngine::getQQ();
  // A checkpoint other than 0 is set first, so that the 0 expected at the end can come only from
  // the reset and load.
  utilityEngine::setCheckPoint(999);

  utilityEngine::resetQQ();
  engine.LOAD_SYSTEM();

  const std::string after = utilityEngine::getQQ();
  EXPECT_EQ(after.size(), 3889u);
  EXPECT_NE(after, before);
  EXPECT_EQ(joined(positions(engine)), after);
  expectBandedOrder(engine);
  EXPECT_EQ(utilityEngine::getCheckPoint(), 0);
}

TEST_F(QuestionOrder, ParseOrderReadsEveryPiece) {
  struct Case {
    const char* text;
    std::vector<std::int32_t> positions;
  };
  // The text is cut at every '-', so an empty piece, even after a trailing separator, still counts
  // as an entry and reads as 0. A piece must be a number as a whole: "1x" and "4.0" give 0, while
  // surrounding spaces and a plus sign are accepted. 2147483648 no longer fits 32 bits and gives 0
  // too.
  const std::vector<Case> cases{
      {"7", {7}},
      {"1--2", {1, 0, 2}},
      {"3-", {3, 0}},
      {"-", {0, 0}},
      {"", {0}},
      {"abc-5", {0, 5}},
      {"1x-4.0", {0, 0}},
      {" 12 -+4", {12, 4}},
      {"2147483647-2147483648", {2147483647, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(utilityEngine::parseOrder(c.text), c.positions) << '"' << c.text << '"';
}

TEST_F(QuestionOrder, UnusableStoredOrdersAreReplacedAndTheCheckpointKept) {
  std::vector<int> full(1000);
  std::iota(full.begin(), full.end(), 0);
  std::vector<int> outside = full;
  outside[10] = 1000;
  std::vector<int> twice = full;
  // Position 3 now stands at index 3 and at index 10, while position 10 is missing; the reason
  // names the doubled one.
  twice[10] = 3;
  const std::vector<int> same(1000, 7);
  struct Case {
    std::string stored;
    std::string reason;
  };
  // A wrong count is reported alone: the trailing '-' adds a 1001st entry that reads as 0 and so
  // doubles position 0, yet the reason gives only the count.
  const std::vector<Case> cases{
      {"7", "1 entry"},
      {joined(std::vector<int>(full.begin(), full.end() - 1)), "999 entries"},
      {joined(full) + "-", "1001 entries"},
      {joined(outside), "1000 entries, position 1000 outside 0..999"},
      {joined(twice), "1000 entries, position 3 named twice"},
      {joined(same), "1000 entries, position 7 named twice"},
      // A piece that is not a number stands for position 0, which the order names already.
      {"0-1-2-3-4-x-" + joined(std::vector<int>(full.begin() + 6, full.end())), "1000 entries, position 0 named twice"},
  };
  for (const Case& c : cases) {
    // Set anew for each case, because the case before has left a usable order in the store, which
    // would be loaded without any replacement.
    store.values.texts["GAMEQQ_999"] = c.stored;
    store.values.ints["GAMECHECKPOINT"] = 42;
    trace.clear();
    takeOps();
    {
      testing_support::FakeObject holder("UtilityEngine");
      utilityEngine& engine = holder.add<utilityEngine>();
      expectBandedOrder(engine);
      const std::string made = utilityEngine::getQQ();
      EXPECT_EQ(joined(positions(engine)), made) << c.reason;
      EXPECT_THAT(ops, ElementsAre("GAMEQQ_999=" + made, "save")) << c.reason;
    }
    EXPECT_THAT(trace.logs(),
                ElementsAre("SS! stored question order is unusable (" + c.reason + "), a new one was made"));
    EXPECT_EQ(utilityEngine::getCheckPoint(), 42);
  }
}

TEST_F(QuestionOrder, APieceThatIsNotANumberAsksTheFirstPlayer) {
  std::vector<std::string> pieces;
  for (int p = 0; p < 1000; ++p) pieces.push_back(std::to_string(p));
  // After the swap rank 0 holds "5" and rank 5 holds "0", which then becomes "x". Read as 0, it
  // completes the permutation, so rank 5 asks id 1 and rank 0 asks id 6.
  std::swap(pieces[0], pieces[5]);
  pieces[5] = "x";  // stands for position 0, which the order names nowhere else
  std::string text;
  for (std::size_t i = 0; i < pieces.size(); ++i) text += (i ? "-" : "") + pieces[i];
  store.values.texts["GAMEQQ_999"] = text;

  testing_support::FakeObject holder("UtilityEngine");
  utilityEngine& engine = holder.add<utilityEngine>();
  ASSERT_EQ(engine.playerShuffList.size(), 1000u);
  EXPECT_EQ(engine.getPlayer(5).id, 1);
  EXPECT_EQ(engine.getPlayer(0).id, 6);
  EXPECT_EQ(engine.getPlayer(6).id, 7);
  EXPECT_TRUE(ops.empty()) << "a stored order within the limits is used as it is";
}

TEST_F(QuestionOrder, GetRandomStrShufflesForwardWithOneDrawPerIndexButTheLast) {
  struct Case {
    int start, end;
    std::vector<int> script;
    std::string text;
    std::vector<std::pair<int, int>> ranges;
  };
  // Draws are offsets from the start of the range, with the upper bound excluded. In the last case
  // 10 11 12 13 becomes 12 11 10 13 by draw 2, then 12 13 10 11 by draw 3, and the final draw of 2
  // swaps an entry with itself. A single number needs no draw.
  const std::vector<Case> cases{
      {5, 5, {}, "5", {}},
      {0, 1, {0}, "0-1", {{0, 2}}},
      {0, 1, {1}, "1-0", {{0, 2}}},
      {10, 13, {2, 3, 2}, "12-13-10-11", {{0, 4}, {1, 4}, {2, 4}}},
  };
  for (const Case& c : cases) {
    random.script.assign(c.script.begin(), c.script.end());
    random.calls.clear();
    EXPECT_EQ(utilityEngineTestAccess::GET_RANDOM_STR(c.start, c.end), c.text);
    std::vector<std::pair<int, int>> ranges;
    for (const auto& call : random.calls) ranges.push_back({call.min, call.max});
    EXPECT_EQ(ranges, c.ranges) << c.start << ".." << c.end;
  }
}

TEST_F(QuestionOrder, GetPlayerKeepsARankOutsideTheListInside) {
  testing_support::FakeObject holder("UtilityEngine");
  utilityEngine& engine = holder.add<utilityEngine>();
  trace.clear();
  // A rank below the list gives its first entry and a rank above it the last, each with one log
  // line, so callers always get a valid reference.
  EXPECT_EQ(&engine.getPlayer(-1), engine.playerShuffList.front());
  EXPECT_EQ(&engine.getPlayer(1000), engine.playerShuffList.back());
  EXPECT_THAT(trace.logs(), ElementsAre(StartsWith("SS! question -1 is outside 0..999"),
                                        StartsWith("SS! question 1000 is outside 0..999")));
}

using Answers = ProgressTest;

TEST_F(Answers, FourDifferentPlayersWithTheAskedOneAnywhere) {
  testing_support::FakeObject holder("UtilityEngine");
  utilityEngine& engine = holder.add<utilityEngine>();

  std::array<int, 4> placeOfRight{};
  // Wrong answers by the band of the asked player and by their own band.
  std::array<std::array<int, 3>, 3> wrongByBands{};
  // Splits by id, so the limits are 300 and 600 inclusive, matching the position bands 0..299 and
  // 300..599.
  auto band = [](int id) { return id <= 300 ? 0 : id <= 600 ? 1 : 2; };
  for (int rank = 0; rank < 1000; ++rank) {
    const footballPlayer& asked = engine.getPlayer(rank);
    const auto answers = engine.getAnswers(asked);
    ASSERT_EQ(answers.size(), 4u);
    std::set<int> ids;
    for (std::size_t i = 0; i < answers.size(); ++i) {
      const footballPlayer* a = answers[i];
      ASSERT_EQ(a, &engine.playerList[a->id - 1]) << "answers are the roster's entries";
      ids.insert(a->id);
      if (a == &asked)
        ++placeOfRight[i];
      else
        ++wrongByBands[band(asked.id)][band(a->id)];
    }
    ASSERT_EQ(ids.size(), 4u) << "rank " << rank;
    ASSERT_EQ(std::count(answers.begin(), answers.end(), &asked), 1) << "rank " << rank;
  }
  // An even spread over four places gives about 250 of the 1000 questions each; 200 leaves room
  // for chance.
  for (int n : placeOfRight) EXPECT_GT(n, 200) << "the right answer lands on every button";
  // Each question's wrong answers are drawn from all 999 others, whatever band it is asked in: a
  // player of the first band meets names of the last as often as a player of the last does (about
  // 3 x 300 x 400 / 999 = 360 times). Totals by band alone (900, 900, 1200) would not tell a draw
  // from the asked player's own band only.
  const std::array<int, 3> asked{300, 300, 400}, size{300, 300, 400};
  for (int a = 0; a < 3; ++a)
    for (int w = 0; w < 3; ++w) {
      // For example 3 x 300 x 300 / 999 is about 270, accepted between 203 and 338. Within one
      // band the asked player is no candidate, so 299 would be exact, but the difference is far
      // smaller than the margin.
      const double expected = 3.0 * asked[a] * size[w] / 999;
      EXPECT_GT(wrongByBands[a][w], 0.75 * expected) << "asked in band " << a << ", wrong from band " << w;
      EXPECT_LT(wrongByBands[a][w], 1.25 * expected) << "asked in band " << a << ", wrong from band " << w;
    }
}

TEST_F(Answers, ASharedNameIsExcludedOnlyByItsOwnId) {
  auto lines = rosterLines();
  lines[1] = "2\t" + testName(1);  // ids 1 and 2 share a name
  // The fixture has already written a roster of distinct names, so this must replace it before the
  // engine is added and reads it.
  writeRoster(joinLines(lines));
  testing_support::FakeObject holder("UtilityEngine");
  utilityEngine& engine = holder.add<utilityEngine>();

  const footballPlayer& first = engine.playerList[0];
  int twinShown = 0;
  // The twin should appear about 5000 x 3 / 999 = 15 times, so a count of zero by mere chance is
  // very unlikely.
  for (int call = 0; call < 5000; ++call) {
    const auto answers = engine.getAnswers(first);
    ASSERT_EQ(std::count(answers.begin(), answers.end(), &first), 1);
    twinShown += static_cast<int>(std::count(answers.begin(), answers.end(), &engine.playerList[1]));
  }
  EXPECT_GT(twinShown, 0) << "the other entry with the same name is a candidate";
}

// Every call seeds its own generator from the process-wide seed source.
class FixedSeedRandom final : public core::Random {
 public:
  int range(int min, int) override { return min; }
  std::uint64_t nextSeed() override { return 2024; }
};

TEST_F(Answers, EachCallUsesAFreshSeed) {
  testing_support::FakeObject holder("UtilityEngine");
  utilityEngine& engine = holder.add<utilityEngine>();
  const footballPlayer& asked = engine.getPlayer(0);

  // The vectors are compared in order, so the same four players in other places count as a
  // different choice.
  std::set<std::vector<const footballPlayer*>> seen;
  for (int call = 0; call < 10; ++call) seen.insert(engine.getAnswers(asked));
  EXPECT_GT(seen.size(), 1u) << "quick calls choose independently";

  FixedSeedRandom fixed;
  // Replaces the source under a living engine; this takes effect because getAnswers asks the
  // platform for a seed at each call.
  core::platform().random = &fixed;
  EXPECT_EQ(engine.getAnswers(asked), engine.getAnswers(asked)) << "the same seed chooses the same";
}

using Singleton = ProgressTest;

TEST_F(Singleton, ASecondComponentRemovesItselfAndLeavesTheFirst) {
  testing_support::FakeObject first("UtilityEngine");
  utilityEngine& registered = first.add<utilityEngine>();
  const std::vector<int> order = positions(registered);
  // Forgets the writes and draws of the first component, so that the checks below show the second
  // one neither stored nor shuffled anything.
  takeOps();
  random.calls.clear();

  testing_support::FakeObject second("UtilityEngine (2)");
  utilityEngine& newcomer = second.add<utilityEngine>();
  EXPECT_TRUE(second.destroyed());
  EXPECT_FALSE(second.keptAlive);
  EXPECT_EQ(utilityEngine::Instance(), &registered);
  // Empty lists show that the newcomer gave up before reading the roster; the test still reads it
  // here although its object is marked destroyed.
  EXPECT_TRUE(newcomer.playerList.empty());
  EXPECT_TRUE(newcomer.playerShuffList.empty());
  EXPECT_TRUE(ops.empty());
  EXPECT_TRUE(random.calls.empty());
  EXPECT_EQ(positions(registered), order);
}

}  // namespace
}  // namespace progress_test
