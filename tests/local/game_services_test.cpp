// The embedded game services: sign-in outcomes and scripted holds, completions through the main
// queue, results kept in SQLite across a reopen, the leaderboard display, and a file that cannot
// be opened.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "local_fixture.h"
#include "platform/local/local_game_services.h"
#include "platform/local/sqlite_db.h"
#include "tests/support/fakes.h"

namespace local_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using platform_local::LocalGameServices;
using Mode = LocalGameServices::SigninMode;

// 2025-03-01T09:00:00Z, moved on by hand.
struct FixedWallClock {
  // Tests step this value directly, so stored dates are exact: one step of 24 hours turns
  // 2025-03-01T09:00:00Z into 2025-03-02T09:00:00Z.
  std::chrono::system_clock::time_point now = std::chrono::sys_days{std::chrono::year{2025} / 3 / 1} + std::chrono::hours(9);
  // The callback holds a pointer to this object and reads `now` at each call, so later steps reach
  // a service that is already open. The clock must stay where it is for as long as that service
  // may call it.
  LocalGameServices::WallClock fn() {
    return [this] { return now; };
  }
};

// Each test gets a new fixture, and so its own folder with no services.db in it. The services
// borrow the queue and the clock; tests hold them in locals, which go before these members do.
class GameServicesTest : public ::testing::Test {
 protected:
  // The path is the same at every call, so a second open within one test reads back what the first
  // one stored. Initializing before activating is required: the client throws in the other order.
  std::unique_ptr<LocalGameServices> open(bool offline = false) {
    auto s = std::make_unique<LocalGameServices>(dir_.file("services.db"), queue_, offline, wall_.fn());
    s->initialize({});
    s->activate();
    return s;
  }
  // Runs a call that completes through the queue; the outcome once the queue has run.
  template <class Call>
  std::optional<bool> outcome(Call&& call) {
    // Stays empty until the callback runs, so a completion that never arrives equals neither true
    // nor false in the tests' comparisons.
    std::optional<bool> got;
    // The callback writes to a local by reference, so it must run before this function returns. A
    // sign-in in hold mode therefore cannot go through here: its later release would write to a
    // variable that is gone.
    call([&](bool ok) { got = ok; });
    // Checks that there is no value yet, not that the value is false; a callback run at once with
    // false would fail here as well.
    EXPECT_FALSE(got) << "completions wait for the main queue";
    queue_.drain();
    return got;
  }
  std::optional<bool> signIn(LocalGameServices& s) {
    return outcome([&](auto done) { s.authenticate(done); });
  }
  std::optional<bool> score(LocalGameServices& s, std::int64_t v, const std::string& id = "LB") {
    return outcome([&](auto done) { s.reportScore(v, id, done); });
  }
  std::optional<bool> progress(LocalGameServices& s, const std::string& id, double p) {
    return outcome([&](auto done) { s.reportProgress(id, p, done); });
  }
  // Draws into a fresh list and keeps the text items in drawing order, so comparing with
  // ElementsAre checks the order of the display as well as its words.
  static std::vector<std::string> texts(core::Overlay& o) {
    core::DrawList list;
    o.draw(list);
    std::vector<std::string> out;
    for (auto& d : list)
      if (d.kind == core::DrawItem::Kind::text) out.push_back(d.text);
    return out;
  }

  TempDir dir_;
  core::MainQueue queue_;
  FixedWallClock wall_;
  testing_support::TraceRecorder trace_;
};

TEST_F(GameServicesTest, SignInOutcomesByModeAndOfflineSetting) {
  struct Case {
    bool offline;
    Mode mode;
    bool success;
  };
  // The offline setting wins over the mode: ok succeeds online and fails offline, while fail is
  // refused in both.
  for (const Case& c : {Case{false, Mode::ok, true}, Case{false, Mode::fail, false}, Case{true, Mode::ok, false},
                        Case{true, Mode::fail, false}}) {
    SCOPED_TRACE(std::string(c.offline ? "offline, " : "online, ") + (c.mode == Mode::ok ? "ok" : "fail"));
    auto s = open(c.offline);
    s->setSigninMode(c.mode);
    EXPECT_EQ(signIn(*s), c.success);
    EXPECT_EQ(s->signedIn(), c.success);
  }
  // One trace line for each of the four attempts, the three refused ones included.
  EXPECT_EQ(trace_.of("services"), std::vector<std::string>(4, "signin"));
}

TEST_F(GameServicesTest, HeldSignInsCompleteOnlyWhenReleased) {
  for (bool offline : {false, true}) {
    SCOPED_TRACE(offline ? "offline" : "online");
    auto s = open(offline);
    s->setSigninMode(Mode::hold);
    std::vector<bool> got;
    // Both callbacks are parked in the service, not in the queue, so the drain below has nothing
    // of theirs to run.
    s->authenticate([&](bool ok) { got.push_back(ok); });
    s->authenticate([&](bool ok) { got.push_back(ok); });
    queue_.drain();
    EXPECT_THAT(got, IsEmpty());
    EXPECT_EQ(s->heldSignins(), 2u);
    s->releaseSignins();
    EXPECT_THAT(got, IsEmpty()) << "released completions still go through the queue";
    queue_.drain();
    // The offline setting decides what a released sign-in gets: two times true online, two times
    // false offline.
    EXPECT_EQ(got, std::vector<bool>(2, !offline));
    EXPECT_EQ(s->heldSignins(), 0u);
    EXPECT_EQ(s->signedIn(), !offline);
  }
}

TEST_F(GameServicesTest, ReportsFailUntilSignedInAndAreTraced) {
  auto s = open();
  // Comparing with false also demands that the callback came: a refused report is still answered
  // through the queue.
  EXPECT_EQ(score(*s, 12, "LB"), false);
  EXPECT_EQ(progress(*s, "ACH", 100.0), false);
  EXPECT_THAT(s->bestScores(), IsEmpty()) << "nothing is kept from a signed-out report";
  signIn(*s);
  EXPECT_EQ(score(*s, 12, "LB"), true);
  EXPECT_EQ(progress(*s, "ACH", 37.5), true);
  s->showLeaderboardUI();
  // The first two entries come from the refused reports, so tracing does not depend on the
  // sign-in. Progress is written without needless decimals: 100.0 gives 100, and 37.5 stays as it
  // is.
  EXPECT_THAT(trace_.of("services"), ElementsAre("score 12 LB", "achievement ACH 100", "signin", "score 12 LB",
                                                 "achievement ACH 37.5", "leaderboard"));
}

TEST_F(GameServicesTest, TheClientRefusesCallsBeforeItIsActivated) {
  // Built by hand because open() already initializes and activates, which are the steps under test
  // here.
  LocalGameServices s(dir_.file("services.db"), queue_, false, wall_.fn());
  EXPECT_THROW(s.activate(), std::logic_error);
  s.initialize({});
  EXPECT_THROW(s.authenticate([](bool) {}), std::logic_error);
  EXPECT_THROW(s.showLeaderboardUI(), std::logic_error);
  s.activate();
  // The queue is not drained, so this checks that the call is accepted, not how the sign-in ends.
  EXPECT_NO_THROW(s.authenticate([](bool) {}));
}

TEST_F(GameServicesTest, TheBestScoreAndUnlockedAchievementsSurviveAReopen) {
  {
    auto s = open();
    signIn(*s);
    score(*s, 5);
    wall_.now += std::chrono::hours(24);
    score(*s, 9);  // the best, made on 2025-03-02
    wall_.now += std::chrono::hours(24);
    // A lower score must leave both the stored 9 and its date alone; were the date rewritten,
    // 2025-03-03 would show up below.
    score(*s, 7);
    score(*s, 3, "OTHER");
    progress(*s, "A10", 50);
    progress(*s, "A10", 100);  // unlocked 2025-03-03
    wall_.now += std::chrono::hours(24);
    progress(*s, "A10", 100);  // again: the first unlock date stays
    progress(*s, "A20", 40);
  }
  // The block above has destroyed the first service, so everything read from here on comes from
  // the file.
  auto s = open();
  const auto scores = s->bestScores();
  ASSERT_EQ(scores.size(), 2u);
  EXPECT_EQ(scores[0].leaderboard, "LB");
  EXPECT_EQ(scores[0].score, 9);
  EXPECT_EQ(scores[0].date, "2025-03-02T09:00:00Z");
  EXPECT_EQ(scores[1].leaderboard, "OTHER");
  EXPECT_EQ(scores[1].score, 3);
  const auto achievements = s->achievements();
  ASSERT_EQ(achievements.size(), 2u);
  EXPECT_EQ(achievements[0].id, "A10");
  EXPECT_EQ(achievements[0].progress, 100);
  EXPECT_EQ(achievements[0].unlocked, "2025-03-03T09:00:00Z");
  EXPECT_EQ(achievements[1].id, "A20");
  EXPECT_EQ(achievements[1].progress, 40);
  // Progress short of 100 has no unlock date, which reads as an empty string.
  EXPECT_EQ(achievements[1].unlocked, "");
  EXPECT_FALSE(s->signedIn()) << "a new session signs in again";
}

// Without a display source the stored achievements show by id, the unlocked ones ticked. The
// display is still: it asks for no frames, however long it stays open.
TEST_F(GameServicesTest, TheDisplayListsScoresAndAchievementsUntilClosed) {
  auto s = open();
  signIn(*s);
  score(*s, 42);
  score(*s, 7, "OTHER");
  progress(*s, "A10", 100);
  progress(*s, "A20", 60);
  core::Overlay& o = s->overlay();
  // While closed, the overlay draws no text and returns false for a press, leaving it to whatever
  // lies beneath.
  EXPECT_THAT(texts(o), IsEmpty());
  EXPECT_FALSE(o.press(10, 10));
  s->showLeaderboardUI();
  EXPECT_TRUE(s->leaderboardOpen());
  EXPECT_FALSE(o.animating());
  // One best score is shown, the 42 of LB and not the 7 of OTHER, with its date cut to the day.
  // A10 at 100 counts as unlocked and A20 at 60 does not, hence 1 / 2.
  EXPECT_THAT(texts(o), ElementsAre("LEADERBOARD", "BEST SCORE", "42", "2025-03-01", "ACHIEVEMENTS   1 / 2 unlocked",
                                    "\xE2\x9C\x93  A10", "A20", "CLOSE"));
  EXPECT_TRUE(o.press(10, 10)) << "a press beside the button is taken";
  EXPECT_TRUE(s->leaderboardOpen());
  const core::Rect& r = LocalGameServices::kCloseButton;
  EXPECT_TRUE(o.press(r.x + 1, r.y + 1));
  EXPECT_FALSE(s->leaderboardOpen());
}

TEST_F(GameServicesTest, TheDisplayWhileSignedOutSaysSo) {
  auto s = open();
  // Opening the display needs an activated client but no sign-in. The signed-out notice stands
  // where the date of the score would be.
  s->showLeaderboardUI();
  EXPECT_THAT(texts(s->overlay()), ElementsAre("LEADERBOARD", "BEST SCORE", "No score yet", "Not signed in",
                                               "ACHIEVEMENTS   0 / 0 unlocked", "CLOSE"));
}

// The source names every achievement in its order, locked ones too; a stored achievement it does
// not name follows by id. Its words are taken when the display opens and kept while it is open.
TEST_F(GameServicesTest, TheDisplaySourceNamesEveryAchievementInItsOrder) {
  auto s = open();
  signIn(*s);
  // Stored in an order unlike the source's, so the expected list proves that the source's order is
  // the one used.
  progress(*s, "A10", 100);
  progress(*s, "ZZ", 100);
  progress(*s, "A1", 100);
  std::string title = "SKOR TABLOSU";
  s->setDisplaySource([&] {
    LocalGameServices::Display d;
    d.title = title;
    d.best = "EN IYI SKOR";
    d.noScore = "Henuz skor yok";
    d.achievementsTitle = "BASARIMLAR";
    d.unlocked = "acildi";
    d.close = "KAPAT";
    d.achievements = {{"A1", "1. soruya ulasildi"}, {"A10", "10. soruya ulasildi"}, {"A20", "20. soruya ulasildi"}};
    return d;
  });
  s->showLeaderboardUI();
  // The source captures `title` by reference, so asking it again while drawing would show this new
  // word and fail the check.
  title = "changed";
  // The total of 4 is the three named achievements plus the stored ZZ; A20 is the one still
  // locked. Signed in without a score, the display has no line between the no-score text and the
  // achievements.
  EXPECT_THAT(texts(s->overlay()),
              ElementsAre("SKOR TABLOSU", "EN IYI SKOR", "Henuz skor yok", "BASARIMLAR   3 / 4 acildi",
                          "\xE2\x9C\x93  1. soruya ulasildi", "\xE2\x9C\x93  10. soruya ulasildi",
                          "20. soruya ulasildi", "\xE2\x9C\x93  ZZ", "KAPAT"));
}

// 45 achievements all fit above the close button, in two columns that stay on the canvas.
TEST_F(GameServicesTest, FortyFiveAchievementsAllFitAboveTheCloseButton) {
  auto s = open();
  s->setDisplaySource([] {
    LocalGameServices::Display d;
    for (int i = 0; i < 45; ++i) d.achievements.push_back({"A" + std::to_string(i), "Question " + std::to_string(i) + " reached"});
    return d;
  });
  s->showLeaderboardUI();
  core::DrawList list;
  s->overlay().draw(list);
  int cells = 0;
  for (const core::DrawItem& d : list) {
    // The word "reached" comes from the source's texts above, which tells the achievement cells
    // from the headings and the button.
    if (d.kind != core::DrawItem::Kind::text || d.text.find("reached") == std::string::npos) continue;
    ++cells;
    EXPECT_LE(d.rect.y + d.rect.h, LocalGameServices::kCloseButton.y) << d.text;
    EXPECT_GE(d.rect.x, 0);
    EXPECT_LE(d.rect.x + d.rect.w, core::kCanvasWidth) << d.text;
  }
  // Without this count the bounds above would also hold for a display that dropped the cells it
  // had no room for.
  EXPECT_EQ(cells, 45);
}

TEST_F(GameServicesTest, AFileThatCannotBeOpenedIsLoggedAndTheSessionGoesOn) {
  // The failed open is logged by the constructor, before initialize. The service then keeps
  // results for the session, so the score below is accepted and listed.
  LocalGameServices s(dir_.file("missing/folder/services.db"), queue_, false, wall_.fn());
  ASSERT_EQ(trace_.logs().size(), 1u);
  EXPECT_THAT(trace_.logs()[0], ::testing::StartsWith("services: cannot open "));
  s.initialize({});
  s.activate();
  EXPECT_EQ(signIn(s), true);
  EXPECT_EQ(score(s, 8), true);
  ASSERT_EQ(s.bestScores().size(), 1u);
  EXPECT_EQ(s.bestScores()[0].score, 8);
}

TEST_F(GameServicesTest, AFailedWriteIsLoggedAndItsReportFails) {
  auto s = open();
  signIn(*s);
  {
    // The disk refuses every new score from now on.
    std::string error;
    // A second connection to the same file adds the trigger while the service has it open. The
    // trigger aborts each insert into scores, and its message is the text in brackets in the
    // expected log line.
    auto other = platform_local::sql::Db::open(dir_.file("services.db"), false, error);
    ASSERT_TRUE(other.exec("CREATE TRIGGER full BEFORE INSERT ON scores BEGIN SELECT RAISE(ABORT, 'disk full'); END",
                           error))
        << error;
  }
  trace_.clear();
  EXPECT_EQ(score(*s, 5), false);
  ASSERT_EQ(trace_.logs().size(), 1u);
  EXPECT_EQ(trace_.logs()[0], "services: cannot store the score of LB (disk full)");
  // The refused score must not appear in the list either, so the report's answer and what the
  // service shows agree.
  EXPECT_THAT(s->bestScores(), IsEmpty());
}


// What the services server has acknowledged is kept beside each result: a higher best or more
// progress waits again, a new account makes everything wait, and a file of an earlier version
// (no such column) has all its results waiting once it is opened.
TEST_F(GameServicesTest, ResultsWaitForTheServerUntilAcknowledgedAndANewAccountMakesThemWaitAgain) {
  {
    std::string error;
    auto old = platform_local::sql::Db::open(dir_.file("services.db"), false, error);
    // The tables lack the column for acknowledged values, and each holds one result, so opening
    // the file has to add the column and keep the rows.
    ASSERT_TRUE(old.exec("CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
                         "CREATE TABLE scores(leaderboard TEXT PRIMARY KEY, score INTEGER NOT NULL, date TEXT NOT NULL);"
                         "CREATE TABLE achievements(id TEXT PRIMARY KEY, progress REAL NOT NULL, unlocked TEXT);"
                         "INSERT INTO scores VALUES('LB', 7, '2024-01-01T00:00:00Z');"
                         "INSERT INTO achievements VALUES('A1', 100, '2024-01-01T00:00:00Z');",
                         error))
        << error;
  }
  auto s = open();
  ASSERT_EQ(signIn(*s), true);
  ASSERT_EQ(s->pendingScores().size(), 1u);
  EXPECT_EQ(s->pendingScores()[0].value, 7);
  // A result with no acknowledgement on record counts from 0, so the stored 7 is waiting.
  EXPECT_EQ(s->pendingScores()[0].acknowledged, 0);
  ASSERT_EQ(s->pendingAchievements().size(), 1u);

  s->acknowledgeScore("LB", 7);
  s->acknowledgeAchievement("A1", 100);
  EXPECT_TRUE(s->pendingScores().empty());
  EXPECT_TRUE(s->pendingAchievements().empty());
  s->acknowledgeAchievement("A1", 50);  // an older answer never takes progress back
  EXPECT_TRUE(s->pendingAchievements().empty());
  ASSERT_EQ(score(*s, 8), true);
  ASSERT_EQ(s->pendingScores().size(), 1u);
  // The new best of 8 waits while the last acknowledged value stays at 7; a higher score does not
  // reset it.
  EXPECT_EQ(s->pendingScores()[0].acknowledged, 7);

  ASSERT_TRUE(s->setAccount({"http://a", "p-1", "secret"}));
  EXPECT_EQ(s->pendingScores().size(), 1u);
  // Changing the account puts the acknowledged value back from 7 to 0 and leaves the score of 8 in
  // place. A1, fully acknowledged before, waits again too.
  EXPECT_EQ(s->pendingScores()[0].acknowledged, 0);
  EXPECT_EQ(s->pendingAchievements().size(), 1u);
  // Closes the first service before the file is opened again, so the account read next is the
  // stored one.
  s.reset();
  const auto kept = open()->account();
  EXPECT_EQ(kept.server, "http://a");
  EXPECT_EQ(kept.player, "p-1");
  EXPECT_EQ(kept.token, "secret");
}

}  // namespace
}  // namespace local_test
