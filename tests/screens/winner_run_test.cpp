// The winner panel of the shipped game scene through whole runs: the celebration once, its
// three buttons, and its texts in both languages.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/sqlite/sqlite_store.h"
#include "tests/app/headless_run.h"

namespace app_test {
namespace {

// A store whose checkpoint is past the last question: the game scene opens on the winner panel.
void seedWinner(const TempDir& data) {
  auto store = platform_sqlite::SqliteStore::open(data / "progress.db");
  store->setInt("GAMECHECKPOINT", 1000);
  store->setInt("GAMEOPENCOUNT", 5);
  store->setInt("RATEUS", 1);  // no rate prompt in the way
  store->save();
}

int count(const RunResult& r, const std::string& kind, const std::string& text, int from = 0) {
  int n = 0;
  for (std::size_t i = from; i < r.trace.size(); ++i) n += r.trace[i].kind == kind && r.trace[i].text == text;
  return n;
}

const std::string kToWinner = "advance 2.2\ntap ButtonStart\nadvance 1\n";

TEST(WinnerRun, CelebratesOnceThenRateOpensTheStoreWithoutAClickAndHomeCoversAndLeaves) {
  TempDir data;
  seedWinner(data);
  RunResult r = runGame("--headless --data-dir " + data.str(), kToWinner + "tap WinnerRate\ntap WinnerHome\nadvance 0.1\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const int shown = r.find("active", "PanelWinner 1");
  ASSERT_GE(shown, 0);
  EXPECT_EQ(count(r, "event", "eventWinGame"), 1);
  EXPECT_EQ(count(r, "sound", "3"), 1);
  const int hidden = r.find("active", "WinnerLoading 0");
  EXPECT_GT(hidden, shown);
  EXPECT_LT(hidden, r.find("event", "eventWinGame"));
  const int rate = r.find("tap", "WinnerRate"), home = r.find("tap", "WinnerHome");
  EXPECT_EQ(r.find("url", "market://details?id=org.pitchquiz.game"), rate + 1);  // nothing before it
  EXPECT_EQ(r.trace[home + 1].text, "0");                                        // the click
  EXPECT_EQ(r.trace[home + 2].text, "WinnerLoading 1");
  EXPECT_EQ(r.of("scene").back(), "1");
}

TEST(WinnerRun, PlayAgainStartsTheNewOrderAtItsFirstQuestion) {
  TempDir data;
  seedWinner(data);
  RunResult r = runGame("--headless --data-dir " + data.str(), kToWinner + "tap WinnerPlayAgain\nadvance 1.2\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const int again = r.find("tap", "WinnerPlayAgain");
  EXPECT_EQ(r.trace[again + 1].text, "0");
  EXPECT_GT(r.find("text", "QuizRank 1/1000"), again);
  EXPECT_EQ(count(r, "event", "eventWinGame"), 1);  // the new game scene's panel waits again
}

// The celebration rains confetti and balls onto the floor in the physics world, and they settle:
// a still winner panel asks the window for no more frames.
TEST(WinnerRun, TheConfettiFallsOntoTheFloorAndSettles) {
  TempDir data;
  seedWinner(data);
  RunResult r = runGame("--headless --data-dir " + data.str(), kToWinner + "advance 20\nstore GAMECHECKPOINT\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const int shown = r.find("active", "PanelWinner 1");
  ASSERT_GE(shown, 0);
  const long long end = std::llround(std::stod(r.trace.back().time) * 1000);
  int onFloor = 0;
  long long last = -1;
  for (std::size_t i = shown; i < r.trace.size(); ++i) {
    if (r.trace[i].kind != "contact") continue;
    onFloor += r.trace[i].text.find("WinnerFloor") != std::string::npos;
    last = std::llround(std::stod(r.trace[i].time) * 1000);
  }
  EXPECT_GE(onFloor, 10) << "the pieces reach the floor";
  EXPECT_GE(last, 0);
  EXPECT_LT(last, end - 5000) << "still bumping 15 s after the win";
}

TEST(WinnerRun, TheWinnerPanelSpeaksTurkish) {
  TempDir data;
  seedWinner(data);
  RunResult r = runGame("--headless --lang tr --data-dir " + data.str(), kToWinner);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const char* line : {"TextWin KAZANAN", "TextRateUs BIZI DEGERLENDIRIR MISINIZ?", "WinnerRateText OYLA",
                           "TextLoading YUKLENIYOR."})
    EXPECT_GE(r.find("text", line), 0) << line;
}

}  // namespace
}  // namespace app_test
