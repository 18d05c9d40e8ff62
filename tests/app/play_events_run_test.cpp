// The events of a session as the game plays it, through the headless driver: the session's start
// and end, a run left with a question on screen (to the menu, the game closed, the game killed and
// told at the next start), and the rewarded and full-screen advertisements' moments.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/headless_run.h"

namespace app_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The game screen with its first question answered right and the second on screen.
const std::string kSecondQuestion =
    "advance 2.5\ntap @actionStartGame\nadvance 1.2\nanswer right\nadvance 1.5\ntap @actionGameNext\nadvance 1.2\n";

// The photo of the question on screen: the last one the trace showed.
std::string photoOnScreen(const RunResult& r) {
  std::string photo;
  for (const std::string& sprite : r.of("sprite"))
    if (sprite.rfind("QuizPhoto ", 0) == 0) photo = sprite.substr(10);
  return photo;
}

std::vector<std::string> named(const RunResult& r, const std::string& name) {
  std::vector<std::string> out;
  for (const std::string& e : r.of("event"))
    if (e.rfind(name + " ", 0) == 0 || e == name) out.push_back(e);
  return out;
}

TEST(PlayEvents, ASessionStartsFirstAndEndsLastWithItsLength) {
  TempDir data;
  const RunResult r = runGame("--headless --seed 3 --data-dir " + data.str(), "advance 2.5\nadvance 1.25\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> events = r.of("event");
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events.front(), "session_start {}");
  EXPECT_EQ(events.back(), R"(session_end {"how":"quit","seconds":"3.75"})");
  // A clean end keeps nothing for the next start to tell.
  const RunResult next = runGame("--headless --seed 3 --data-dir " + data.str(), "advance 1\n");
  ASSERT_EQ(next.exitCode, 0) << next.err;
  EXPECT_EQ(next.of("event").front(), "session_start {}");
  EXPECT_EQ(named(next, "session_end").size(), 1u);
}

// A run is left mid-question when the question on screen goes unanswered: the player goes to the
// menu, or the game is closed there. An answered one (a game over, then the end) leaves none.
TEST(PlayEvents, ARunLeftMidQuestionSaysHowWithTheQuestionOnScreen) {
  struct Case {
    const char* what;
    std::string script, how;  // how "" : no run left
  };
  const Case cases[] = {
      {"to the menu", kSecondQuestion + "advance 0.5\ntap @actionHome\nadvance 1.0\n", "home"},
      {"the game closed", kSecondQuestion + "advance 0.5\n", "closed"},
      {"answered, then closed", kSecondQuestion + "answer wrong\nadvance 3\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir data;
    const RunResult r = runGame("--headless --seed 3 --data-dir " + data.str(), c.script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto left = named(r, "run_left");
    if (c.how.empty()) {
      EXPECT_TRUE(left.empty()) << left.front();
      continue;
    }
    ASSERT_EQ(left.size(), 1u);
    // On screen since the reveal's end, 1.0 s after the tap on next: 0.7 s before the tap home.
    EXPECT_EQ(left[0], R"(run_left {"hints":"0","how":")" + c.how + R"(","player":")" + photoOnScreen(r) +
                           R"(","question":"2","seconds":"0.70","shown_by":"next"})");
    const auto events = r.of("event");
    EXPECT_THAT(events.back(), StartsWith("session_end ")) << "the run is left before the session ends";
  }
}

// A game killed with a question on screen says nothing as it dies: the next start tells of that
// run and that session, dated when the killed one was last heard of, before its own start.
TEST(PlayEvents, AKilledRunAndSessionAreToldAtTheNextStart) {
  TempDir data;
  std::string photo;
  {
    RunningCopy copy(data.str());
    ASSERT_TRUE(copy.send(kSecondQuestion + "tap @actionHint\nadvance 0.5\nad earn\nad close\nadvance 2\n"
                                            "store KILLED_HERE\n",
                          "value KILLED_HERE"));
    const std::string seen = copy.seen();
    const auto at = seen.rfind("sprite QuizPhoto ");
    ASSERT_NE(at, std::string::npos);
    photo = seen.substr(at + 17, seen.find('\n', at) - at - 17);
    copy.kill();
  }
  const RunResult next = runGame("--headless --seed 3 --data-dir " + data.str(), "advance 1\n");
  ASSERT_EQ(next.exitCode, 0) << next.err;
  const auto events = next.of("event");
  ASSERT_GE(events.size(), 3u);
  // The hint was paid for before the kill: the question is kept with it.
  EXPECT_EQ(events[0], R"(run_left {"hints":"1","how":"killed","player":")" + photo +
                           R"(","question":"2","shown_by":"next"})");
  EXPECT_THAT(events[1], StartsWith(R"(session_end {"how":"killed","seconds":")"));
  EXPECT_EQ(events[2], "session_start {}");
  // Once told, never again.
  const RunResult third = runGame("--headless --seed 3 --data-dir " + data.str(), "advance 1\n");
  ASSERT_EQ(third.exitCode, 0) << third.err;
  EXPECT_TRUE(named(third, "run_left").empty());
  EXPECT_EQ(named(third, "session_end").size(), 1u);
  // The export has them, with the killed session's time (its last moment, not this start's).
  const RunResult exported = runGame("--export-events --data-dir " + data.str());
  ASSERT_EQ(exported.exitCode, 0) << exported.err;
  EXPECT_THAT(exported.out, HasSubstr(R"("name":"run_left","player":)" + photo + R"(,"question":2,"hints":1,)"
                                      R"("shown_by":"next","how":"killed"})"));
}

// The advertisements' moments: requested as the game screen opens and after each use, shown as
// the rewarded one opens (for a hint or a continue), completed with its reward, closed early once
// no reward came within the half second a late one is waited for; the full-screen one at a game
// over.
TEST(PlayEvents, AdvertisementsAreToldAsTheyAreRequestedShownCompletedAndClosedEarly) {
  TempDir data;
  const RunResult r = runGame("--headless --seed 3 --data-dir " + data.str(),
                              "advance 2.5\ntap @actionStartGame\nadvance 1.2\n"
                              "tap @actionHint\nadvance 0.5\nad earn\nad close\nadvance 2\n"
                              "tap @actionHint\nadvance 0.5\nad close\nadvance 0.45\nstore BEFORE_GRACE\nadvance 0.1\n"
                              "answer wrong\nadvance 3\ntap @actionContinue\nadvance 0.5\nad earn\nad close\nadvance 1.5\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> ads;
  for (const std::string& e : r.of("event"))
    if (e.rfind("ad_", 0) == 0) ads.push_back(e);
  EXPECT_THAT(ads, ElementsAre(R"(ad_requested {"format":"interstitial"})", R"(ad_requested {"format":"rewarded"})",
                               R"(ad_shown {"format":"rewarded","purpose":"hint"})",
                               R"(ad_completed {"format":"rewarded","purpose":"hint"})", R"(ad_requested {"format":"rewarded"})",
                               R"(ad_shown {"format":"rewarded","purpose":"hint"})",
                               R"(ad_closed_early {"format":"rewarded","purpose":"hint"})", R"(ad_requested {"format":"rewarded"})",
                               R"(ad_shown {"format":"interstitial","purpose":"game_over"})",
                               R"(ad_shown {"format":"rewarded","purpose":"continue"})",
                               R"(ad_completed {"format":"rewarded","purpose":"continue"})",
                               R"(ad_requested {"format":"rewarded"})"));
  // Closed early only after the grace: not yet 0.45 s after the close.
  EXPECT_LT(r.find("value", "BEFORE_GRACE absent"), r.find("event", R"(ad_closed_early {"format":"rewarded","purpose":"hint"})"));
}

}  // namespace
}  // namespace app_test
