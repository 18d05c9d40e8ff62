// leaderboardManager and achievementManager against a fake game-services client: the automatic
// sign-in and its stored opt-out, the leaderboard button, the report log lines, the guarded
// calls, and the milestone table.
#include "services/game_service_ids.h"
#include "services_fixture.h"

namespace services_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kKey = "GAMECENTER1";
// Journals are compared as vectors, so both the set of calls and their order must match: a sign-in
// that activates before it initializes fails.
const Journal kSignIn = {"initialize", "activate", "authenticate"};

// Adds the launch and sign-in steps that the tests below share. leaderboardManager keeps its
// sign-in state in statics, so what counts as a new launch here is a call to relaunch(), not a new
// component.
class LeaderboardTest : public ServicesTest {
 protected:
  // A scene's leaderboardManager running its first frame.
  void firstFrame() {
    // Only onStart() is called, as the automatic sign-in happens there. The object is then moved
    // into objects_, so the component lives on after this helper returns, and a second call adds
    // another component beside the first.
    auto object = std::make_unique<testing_support::FakeObject>("GameServices");
    core::Component& c = object->add<leaderboardManager>();
    c.onStart();
    objects_.push_back(std::move(object));
  }
  // A new launch: statics start afresh, the store stays.
  void relaunch() { leaderboardManager::resetForTests(); }

  // Brings the manager to a finished sign-in through the button. It needs signed-out statics:
  // otherwise ShowLeaderboard() opens the display, nothing is pending and complete() fails the
  // test. Journal and log are emptied at the end, so a test sees only what its own operation
  // writes.
  void signInWith(bool success) {
    leaderboardManager::ShowLeaderboard();
    services_.complete(success);
    take();
    trace_.clear();
  }

  // Members of the derived class are destroyed before those of ServicesTest, so the components go
  // while the fakes and the platform scope still exist.
  std::vector<std::unique_ptr<testing_support::FakeObject>> objects_;
};

// The store starts without the key, and that has to count as permission to sign in.
TEST_F(LeaderboardTest, AFreshInstallationSignsInOnTheFirstFrame) {
  firstFrame();
  EXPECT_EQ(take(), kSignIn);
  services_.complete(true);
  EXPECT_TRUE(leaderboardManagerTestAccess::isloged());
  // 0 lets later launches sign in and 1 stops them. at() throws when the key is absent, so this
  // also proves that the value was written and not merely read as a default.
  EXPECT_EQ(store_.ints.at(kKey), 0);
  EXPECT_EQ(store_.saves, 1);
  EXPECT_THAT(trace_.logs(), ElementsAre("Authentication successful"));
}

TEST_F(LeaderboardTest, AFailedSignInStoresOneAndTheNextLaunchDoesNotSignIn) {
  firstFrame();
  take();
  services_.complete(false);
  EXPECT_FALSE(leaderboardManagerTestAccess::isloged());
  EXPECT_EQ(store_.ints.at(kKey), 1);
  EXPECT_THAT(trace_.logs(), ElementsAre("Authentication failed"));

  // Only the statics are reset. The 1 stored by the failed sign-in is still there, and it alone
  // keeps the next first frame quiet.
  relaunch();
  firstFrame();
  EXPECT_THAT(take(), IsEmpty());

  // The leaderboard button signs in; its success stores 0 and the launch after signs in again.
  leaderboardManager::ShowLeaderboard();
  EXPECT_EQ(take(), kSignIn);
  services_.complete(true);
  // The button ignores the stored 1, and its success overwrites it. Without that write, a player
  // who failed once would never be signed in automatically again.
  EXPECT_EQ(store_.ints.at(kKey), 0);
  relaunch();
  firstFrame();
  EXPECT_EQ(take(), kSignIn);
}

// There is no relaunch() between the two frames. The store holds 0 after the success, which would
// allow a sign-in, so it must be the process-wide state that prevents the second one. This is what
// happens when a scene is loaded again.
TEST_F(LeaderboardTest, ALaterFirstFrameInTheSameProcessDoesNotSignInAgain) {
  firstFrame();
  services_.complete(true);
  take();
  firstFrame();
  EXPECT_THAT(take(), IsEmpty());
}

TEST_F(LeaderboardTest, TheButtonsFirstPressSignsInAndTheSecondOpensTheDisplayWhateverTheOutcome) {
  // The empty optional is the third outcome: the completion is never delivered and the second
  // press comes while the sign-in is still waiting.
  for (std::optional<bool> outcome : {std::optional<bool>(true), std::optional<bool>(false), std::optional<bool>()}) {
    SCOPED_TRACE(!outcome ? "sign-in unfinished" : *outcome ? "sign-in succeeded" : "sign-in failed");
    relaunch();
    // The previous outcome has stored its 0 or 1. Clearing the store, the waiting completions and
    // the journal gives every outcome the same start.
    store_.ints.clear();
    services_.pending.clear();
    take();
    leaderboardManager::ShowLeaderboard();
    EXPECT_EQ(take(), kSignIn) << "the first press opens nothing";
    EXPECT_TRUE(leaderboardManagerTestAccess::isloged()) << "set before the sign-in completes";
    if (outcome) services_.complete(*outcome);
    // Even after a failed completion the second press goes to the display and does not start
    // another sign-in.
    leaderboardManager::ShowLeaderboard();
    EXPECT_THAT(take(), ElementsAre("showLeaderboardUI"));
  }
}

// The log line is written before the signed-in check, so it appears although no call reaches the
// client.
TEST_F(LeaderboardTest, AScoreWhileSignedOutWritesOnlyItsLine) {
  leaderboardManager::ReportScore(12, gameServiceIds::leaderboard_leaderboard);
  EXPECT_THAT(trace_.logs(), ElementsAre(std::string("SS! score:12 id:") + gameServiceIds::leaderboard_leaderboard));
  EXPECT_THAT(take(), IsEmpty());
}

// A report logs in two stages: the "SS!" line at the call, the remaining lines when the client
// answers. The "New Score" line follows a failure as well, so it is no sign that the score was
// accepted.
TEST_F(LeaderboardTest, ScoreCompletionsWriteTheirLinesInOrder) {
  const std::string id = gameServiceIds::leaderboard_leaderboard;
  struct Case {
    bool success;
    std::vector<std::string> lines;
  };
  // The success case logs the line with the id first and the plain one second; the failure case
  // logs the same text twice. Both repetitions are expected output.
  for (const Case& c : {Case{true, {"Reported score successfully =>" + id, "Reported score successfully", "New Score:301"}},
                        Case{false, {"Failed to report score", "Failed to report score", "New Score:301"}}}) {
    SCOPED_TRACE(c.success ? "success" : "failure");
    // The earlier case left the manager signed in, and signInWith() needs it signed out.
    relaunch();
    signInWith(true);
    leaderboardManager::ReportScore(301, id);
    EXPECT_THAT(take(), ElementsAre("reportScore 301 " + id));
    EXPECT_THAT(trace_.logs(), ElementsAre("SS! score:301 id:" + id));
    // Drops the line written at the call, so the comparison below holds only what the completion
    // wrote.
    trace_.clear();
    services_.complete(c.success);
    EXPECT_EQ(trace_.logs(), c.lines);
  }
}

// Follows the same two stages as a score report, but the completion writes two lines and not
// three, as there is no score to repeat.
TEST_F(LeaderboardTest, AchievementsAreReportedCompleteAndTheirCompletionsLogInOrder) {
  const std::string id = gameServiceIds::achievement_level_50;
  struct Case {
    bool success;
    std::vector<std::string> lines;
  };
  for (const Case& c : {Case{true, {"Reported achievement successfully =>" + id, "Reported achievement successfully"}},
                        Case{false, {"Failed to report achievement", "Failed to report achievement"}}}) {
    SCOPED_TRACE(c.success ? "success" : "failure");
    relaunch();
    signInWith(true);
    leaderboardManager::ReportAchievement(id);
    EXPECT_THAT(take(), ElementsAre("reportProgress " + id));
    // The fake leaves the percentage out of its journal line, so it is checked through
    // lastPercent.
    EXPECT_EQ(services_.lastPercent, 100.0);
    EXPECT_THAT(trace_.logs(), ElementsAre("achievement =>" + id));
    trace_.clear();
    services_.complete(c.success);
    EXPECT_EQ(trace_.logs(), c.lines);
  }
}

TEST_F(LeaderboardTest, AnAchievementWhileSignedOutWritesOnlyItsLine) {
  leaderboardManager::ReportAchievement(gameServiceIds::achievement_level_1);
  EXPECT_THAT(trace_.logs(), ElementsAre(std::string("achievement =>") + gameServiceIds::achievement_level_1));
  EXPECT_THAT(take(), IsEmpty());
}

// Makes one client call throw in each case and checks three things: the exception stays inside the
// manager, the log ends with "error", and no later step runs. For "activate" the journal is
// "initialize", "activate threw", with no "authenticate" after it.
TEST_F(LeaderboardTest, AFailingClientCallLogsErrorAndEndsTheOperation) {
  const std::string id = gameServiceIds::leaderboard_leaderboard;
  struct Case {
    // The bare method name, as the fake matches it. The journal line may carry arguments too:
    // "reportScore" makes the line "reportScore 7 <id> threw".
    const char* throwing;
    std::function<void()> act;
    Journal calls;
    std::vector<std::string> logs;
  };
  const std::vector<Case> cases = {
      {"initialize", [this] { firstFrame(); }, {"initialize threw"}, {"error"}},
      {"activate", [this] { firstFrame(); }, {"initialize", "activate threw"}, {"error"}},
      {"authenticate", [this] { firstFrame(); }, {"initialize", "activate", "authenticate threw"}, {"error"}},
      {"showLeaderboardUI",
       [this] {
         // The failure is already armed while this sign-in runs. That works because the sign-in
         // makes none of the calls that these later cases arm, and because it empties journal and
         // log before the call under test.
         signInWith(true);
         leaderboardManager::ShowLeaderboard();
       },
       {"showLeaderboardUI threw"},
       {"error"}},
      {"reportScore",
       [this, &id] {
         signInWith(true);
         leaderboardManager::ReportScore(7, id);
       },
       {"reportScore 7 " + id + " threw"},
       {"SS! score:7 id:" + id, "error"}},
      {"reportProgress",
       [this, &id] {
         signInWith(true);
         leaderboardManager::ReportAchievement(id);
       },
       {"reportProgress " + id + " threw"},
       {"achievement =>" + id, "error"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.throwing);
    // Three cases begin with a first frame, which signs in only with fresh statics and no stored
    // 1. The reset and the cleared store provide both.
    relaunch();
    store_.ints.clear();
    services_.pending.clear();
    services_.throwing = {};
    take();
    trace_.clear();
    // Replaces the whole set, so exactly one call fails in each case.
    services_.throwing = {c.throwing};
    EXPECT_NO_THROW(c.act());
    EXPECT_EQ(take(), c.calls);
    EXPECT_EQ(trace_.logs(), c.logs);
    // The fake throws before it queues a completion, so a failed call must leave nothing that
    // could still be answered later.
    EXPECT_THAT(services_.pending, IsEmpty()) << "no completion waits";
  }
}

// The button marks the player as signed in before it starts the sign-in, and an exception does not
// take the mark back. So the next press goes to the display, although no sign-in ever got past
// "initialize".
TEST_F(LeaderboardTest, AButtonSignInThatFailsToStartStillCountsAsSignedIn) {
  services_.throwing = {"initialize"};
  leaderboardManager::ShowLeaderboard();
  EXPECT_THAT(trace_.logs(), ElementsAre("error"));
  EXPECT_TRUE(leaderboardManagerTestAccess::isloged());
  services_.throwing = {};
  take();
  leaderboardManager::ShowLeaderboard();
  EXPECT_THAT(take(), ElementsAre("showLeaderboardUI"));
}

TEST_F(LeaderboardTest, TheComponentIsDescribedUnderItsName) {
  core::ClassInfo info = leaderboardManager::describe();
  EXPECT_EQ(info.name, "leaderboardManager");
  // Fatal, because calling an empty factory on the next line would end the test with an exception
  // or worse.
  ASSERT_TRUE(info.make);
  // The cast shows that the factory builds this very type. The pointer is compared within the same
  // statement and not kept, so the made object may go at its end.
  EXPECT_NE(dynamic_cast<leaderboardManager*>(info.make().get()), nullptr);
}

// Goes through the public call, so it covers the lookup and the report together. Up to 300 the
// milestones are ten apart, above that fifty: 300 and 350 report, while 310 and 325 do not.
TEST_F(LeaderboardTest, OnlyMilestoneQuestionNumbersReportTheirAchievement) {
  signInWith(true);
  struct Case {
    int rank;
    const char* id;  // null: no achievement
  };
  const Case cases[] = {
      {1, gameServiceIds::achievement_level_1},       {10, gameServiceIds::achievement_level_10},
      {300, gameServiceIds::achievement_level_300},   {350, gameServiceIds::achievement_level_350},
      {1000, gameServiceIds::achievement_level_1000}, {0, nullptr},
      {5, nullptr},                                   {15, nullptr},
      {310, nullptr},                                 {325, nullptr},
      {999, nullptr},                                 {1001, nullptr},
      {-10, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rank);
    achievementManager::ReportAchievement(c.rank);
    // A rank without an achievement must not even write the "achievement =>" line, so the check
    // for a milestone comes before the report.
    if (c.id) {
      EXPECT_THAT(take(), ElementsAre(std::string("reportProgress ") + c.id));
      EXPECT_THAT(trace_.logs(), ElementsAre(std::string("achievement =>") + c.id));
    } else {
      EXPECT_THAT(take(), IsEmpty());
      EXPECT_THAT(trace_.logs(), IsEmpty());
    }
    trace_.clear();
    // Each milestone leaves a completion that this test never delivers, so their log lines cannot
    // mix with those of the next case.
    services_.pending.clear();
  }
}

// Checks the lookup alone, without sign-in or client, against a table written out by hand. That
// way a constant swapped with its neighbour is noticed.
TEST_F(LeaderboardTest, EveryMilestoneMapsToItsOwnConstantAndNothingElseMapsAtAll) {
  const std::vector<std::pair<int, const char*>> table = {
      {1, gameServiceIds::achievement_level_1},       {10, gameServiceIds::achievement_level_10},
      {20, gameServiceIds::achievement_level_20},     {30, gameServiceIds::achievement_level_30},
      {40, gameServiceIds::achievement_level_40},     {50, gameServiceIds::achievement_level_50},
      {60, gameServiceIds::achievement_level_60},     {70, gameServiceIds::achievement_level_70},
      {80, gameServiceIds::achievement_level_80},     {90, gameServiceIds::achievement_level_90},
      {100, gameServiceIds::achievement_level_100},   {110, gameServiceIds::achievement_level_110},
      {120, gameServiceIds::achievement_level_120},   {130, gameServiceIds::achievement_level_130},
      {140, gameServiceIds::achievement_level_140},   {150, gameServiceIds::achievement_level_150},
      {160, gameServiceIds::achievement_level_160},   {170, gameServiceIds::achievement_level_170},
      {180, gameServiceIds::achievement_level_180},   {190, gameServiceIds::achievement_level_190},
      {200, gameServiceIds::achievement_level_200},   {210, gameServiceIds::achievement_level_210},
      {220, gameServiceIds::achievement_level_220},   {230, gameServiceIds::achievement_level_230},
      {240, gameServiceIds::achievement_level_240},   {250, gameServiceIds::achievement_level_250},
      {260, gameServiceIds::achievement_level_260},   {270, gameServiceIds::achievement_level_270},
      {280, gameServiceIds::achievement_level_280},   {290, gameServiceIds::achievement_level_290},
      {300, gameServiceIds::achievement_level_300},   {350, gameServiceIds::achievement_level_350},
      {400, gameServiceIds::achievement_level_400},   {450, gameServiceIds::achievement_level_450},
      {500, gameServiceIds::achievement_level_500},   {550, gameServiceIds::achievement_level_550},
      {600, gameServiceIds::achievement_level_600},   {650, gameServiceIds::achievement_level_650},
      {700, gameServiceIds::achievement_level_700},   {750, gameServiceIds::achievement_level_750},
      {800, gameServiceIds::achievement_level_800},   {850, gameServiceIds::achievement_level_850},
      {900, gameServiceIds::achievement_level_900},   {950, gameServiceIds::achievement_level_950},
      {1000, gameServiceIds::achievement_level_1000},
  };
  // 1, then 10 to 300 in tens (30 entries), then 350 to 1000 in fifties (14 entries) make 45. A
  // row lost from the table fails here.
  ASSERT_EQ(table.size(), 45u);
  std::map<int, std::string> expected(table.begin(), table.end());
  // The range passes both ends of the table by two, so zero, negative ranks, 1001 and every gap
  // between milestones are tried as well.
  for (int rank = -2; rank <= 1002; ++rank) {
    auto it = expected.find(rank);
    EXPECT_EQ(achievementManagerTestAccess::getAchievement(rank), it == expected.end() ? "" : it->second) << rank;
  }
}

}  // namespace
}  // namespace services_test
