// Whole runs of the game: the question order across launches, a damaged store, a broken roster,
// and the driver's own errors.
#include <gtest/gtest.h>

#include <set>

#include "tests/support/case_name.h"
#include "tests/app/headless_run.h"

namespace app_test {
namespace {

// Splits on '-', so "12-0-7" gives {12, 0, 7} and an empty text gives an empty vector. std::stoi
// throws on an empty or non-numeric piece, so two dashes in a row end the test with an exception
// instead of a failed comparison.
std::vector<int> splitOrder(const std::string& text) {
  std::vector<int> out;
  std::stringstream s(text);
  std::string piece;
  while (std::getline(s, piece, '-')) out.push_back(std::stoi(piece));
  return out;
}

TEST(HeadlessRun, TheQuestionOrderIsMadeOnceBandedAndKeptAcrossLaunches) {
  TempDir data;
  // The same script serves both launches: each `store` line asks for the current value, which
  // value() then looks up by key.
  const std::string script = "store GAMEQQ_999\nstore GAMEOPENCOUNT\n";
  RunResult first = runGame("--headless --data-dir " + data.str(), script);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const std::string order = first.value("GAMEQQ_999");
  // The exact length of the numbers 0 to 999 joined by dashes: 10 one-digit, 90 two-digit and 900
  // three-digit numbers make 2890 digits, and 999 dashes bring it to 3889.
  ASSERT_EQ(order.size(), 3889u);
  EXPECT_EQ(order.find_first_not_of("0123456789-"), std::string::npos);
  std::vector<int> positions = splitOrder(order);
  // Must stop the test on failure: the loop below forms iterators up to begin() + 1000, which a
  // shorter vector doesn't have.
  ASSERT_EQ(positions.size(), 1000u);
  // Half-open ranges over the positions. Shuffling stays inside a band, so the first 300 places
  // hold exactly the numbers 0 to 299 in some order.
  const std::pair<int, int> bands[] = {{0, 300}, {300, 600}, {600, 1000}};
  for (auto [from, to] : bands) {
    std::set<int> band(positions.begin() + from, positions.begin() + to);
    // A set drops duplicates, so full size together with the right smallest and largest member
    // proves that the slice is a permutation of from..to-1.
    EXPECT_EQ(band.size(), static_cast<std::size_t>(to - from));
    EXPECT_EQ(*band.begin(), from);
    EXPECT_EQ(*band.rbegin(), to - 1);
  }
  EXPECT_EQ(first.value("GAMEOPENCOUNT"), "1");
  // Stored exactly once, when it was made.
  int writes = 0;
  // rfind with start 0 matches only at the beginning, so this is a prefix test; its bool adds 0 or
  // 1 to the count.
  for (auto& s : first.of("store")) writes += s.rfind("GAMEQQ_999=", 0) == 0;
  EXPECT_EQ(writes, 1);

  // Same data directory as the first launch, so this run finds the stored order and the open count
  // of 1.
  RunResult second = runGame("--headless --data-dir " + data.str(), script);
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(second.value("GAMEQQ_999"), order);
  EXPECT_EQ(second.value("GAMEOPENCOUNT"), "2");
  for (auto& s : second.of("store")) EXPECT_NE(s.rfind("GAMEQQ_999=", 0), 0u) << "the order was rewritten";
}

// A right answer saves the checkpoint however its question came back on screen: after a paid
// continue or a retry too, so that the next launch opens at the question after it.
TEST(HeadlessRun, ARightAnswerAfterAContinueOrARetryIsKeptForTheNextLaunch) {
  struct Case {
    // Both the trace label and the value expected in the answer event's "shown_by" field.
    const char* name;
    const char* back;  // from the game-over card to the question again
  };
  for (const Case c : {Case{"continue", "tap ButtonContinue\nad earn\nad close\n"}, Case{"retry", "tap ButtonPlayAgain\n"}}) {
    SCOPED_TRACE(c.name);
    TempDir data;
    // Question 1 is answered right, question 2 wrong, then `back` returns to question 2, which is
    // answered right. That makes three answer events, the last one being the answer under test.
    RunResult run = runGame("--headless --data-dir " + data.str(),
                            std::string("advance 2.2\ntap ButtonStart\nadvance 1.2\nanswer right\nadvance 1.5\n"
                                        "tap ButtonNext\nadvance 1.1\nanswer wrong\nadvance 3\n") +
                                c.back + "advance 1.2\nanswer right\nadvance 1.5\nstore GAMECHECKPOINT\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> events;  // the answers', among the session's and the advertisements'
    for (const std::string& e : run.of("event"))
      if (e.rfind("question_answered ", 0) == 0) events.push_back(e);
    ASSERT_EQ(events.size(), 3u);
    ASSERT_NE(events[2].find(R"("correct":"true")"), std::string::npos) << events[2];
    ASSERT_NE(events[2].find(std::string(R"("shown_by":")") + c.name + "\""), std::string::npos) << events[2];
    // Two questions passed. If the repeated answer were not saved, the first one would leave 1
    // here, and the next launch would not open at question 3.
    EXPECT_EQ(run.value("GAMECHECKPOINT"), "2");
    RunResult next = runGame("--headless --data-dir " + data.str(), "advance 2.2\n");
    ASSERT_EQ(next.exitCode, 0) << next.err;
    const auto texts = next.of("text");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "TextProgress QUESTION 3 / 1000"), texts.end());
  }
}

TEST(HeadlessRun, ASeedRepeatsARunExactlyAndAnotherSeedShufflesAnew) {
  // One directory per run: in a shared one the later runs would find the order already stored, and
  // the seed would have no say in it.
  TempDir a, b, c;
  const std::string script = "store GAMEQQ_999\n";
  auto orderOf = [&](const TempDir& d, int seed) {
    return runGame("--headless --seed " + std::to_string(seed) + " --data-dir " + d.str(), script).value("GAMEQQ_999");
  };
  const std::string one = orderOf(a, 7);
  // Checked before the comparisons, so that two empty or cut-short results can't pass as equal.
  EXPECT_EQ(one.size(), 3889u);
  EXPECT_EQ(orderOf(b, 7), one);
  EXPECT_NE(orderOf(c, 8), one);
}

TEST(HeadlessRun, ADamagedStoreIsMovedAsideAndPlayStartsFresh) {
  TempDir data;
  const std::string garbage = "this is not a database, just bytes a crash left behind\n";
  // The temporary stream is closed at the end of this statement, so the bytes are on disk before
  // the game starts.
  std::ofstream(data / "progress.db") << garbage;
  RunResult r = runGame("--headless --data-dir " + data.str(), "advance 2.1\nstore GAMEOPENCOUNT\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.value("GAMEOPENCOUNT"), "1");
  // Both scenes are reached in the 2.1 seconds advanced, so the damage doesn't hold up the start.
  EXPECT_EQ(r.of("scene"), (std::vector<std::string>{"0", "1"}));
  // The old file is kept under a new name, and one log line said so.
  int kept = 0;
  for (auto& e : std::filesystem::directory_iterator(data.str()))
    if (e.path().filename().string().rfind("progress.db.damaged-", 0) == 0) {
      ++kept;
      // The moved file must still hold the original bytes, not a repaired or emptied store.
      EXPECT_EQ(readFile(e.path().string()), garbage);
    }
  EXPECT_EQ(kept, 1);
  int said = 0;
  // Counts log lines that name the file, not how often the name occurs within one.
  for (auto& l : r.of("log")) said += l.find("progress.db") != std::string::npos;
  EXPECT_EQ(said, 1);
}

TEST(HeadlessRun, ABrokenRosterStopsTheGameWithItsProblemsListed) {
  TempDir pack, data;
  std::string roster;
  for (int id = 1; id <= 1000; ++id) {
    if (id == 5) continue;                                          // a missing entry: ids shift from line 5
    roster += std::to_string(id) + "\t" + (id == 9 ? "" : "Player Name") + "\n";  // an empty name
  }
  std::ofstream(pack / "roster.tsv") << roster;
  RunResult r = runGame("--headless --content " + pack.str() + " --data-dir " + data.str(), "advance 3\n");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("rule 2"), std::string::npos) << r.err;       // the count
  EXPECT_NE(r.err.find("lines 5, 6, 7"), std::string::npos) << r.err;  // rule 3: ids shift from line 5
  EXPECT_NE(r.err.find("id 5 is missing"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("rule 4"), std::string::npos) << r.err;       // the empty name, on line 8
  EXPECT_TRUE(r.of("scene").empty());
  EXPECT_FALSE(std::filesystem::exists(data / "progress.db")) << "nothing should start on a broken pack";
}

TEST(HeadlessRun, TheDemoPackChecksGood) {
  RunResult r = runGame("--check-content " + std::string(PQ_CONTENT_DIR));
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("is good"), std::string::npos) << r.out;
}

// `mentions` is a piece of text the error line must contain, not the whole message.
struct BadScript {
  const char* script;
  const char* mentions;
};

class ScriptErrors : public ::testing::TestWithParam<BadScript> {};

TEST_P(ScriptErrors, EndTheRunWithExitCodeOneAndOneLine) {
  TempDir data;
  RunResult r = runGame("--headless --data-dir " + data.str(), GetParam().script);
  EXPECT_EQ(r.exitCode, 1);
  // Exactly one newline on standard error: neither silence nor a second message passes.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find(GetParam().mentions), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Driver, ScriptErrors,
                         ::testing::Values(BadScript{"advance 1\njump 3\n", "line 2"},
                                           BadScript{"tap Nobody\n", "Nobody"},
                                           BadScript{"advance soon\n", "advance"},
                                           BadScript{"tap @actionNothing(2)\n", "actionNothing"},
                                           BadScript{"field gameSplash.colour\n", "colour"},
                                           BadScript{"ad earn\n", "rewarded"}),
                         [](const auto& info) { return testing_support::caseName(info.param.script); });

}  // namespace
}  // namespace app_test
