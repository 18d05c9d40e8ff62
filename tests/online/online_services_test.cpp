// The game's client of the services server, against a real HTTP server on 127.0.0.1 (a fake one
// in this process): what waits in the local stores reaches the server once, through failures,
// lost answers, a server that goes down and comes back, a killed game and a refused token.
// Time is the manual clock's: the backoff's waits and the scores' spacing pass only when the
// test moves it; the exchanges themselves are real.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/local/local_analytics.h"
#include "platform/local/local_game_services.h"
#include "platform/online/http_transport.h"
#include "platform/online/online_services.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"
#include "tests/online/fake_services_server.h"

namespace online_test {
namespace {

using platform_local::LocalGameServices;
using platform_online::OnlineServices;
using World = LocalGameServices::WorldBoard;
constexpr const char* kBoard = "board_of_the_game";

// One run of the game on a data folder: the local stores and the client over them.
struct GameRun {
  GameRun(const std::filesystem::path& dir, const std::string& url, core::ManualClock& clock, core::MainQueue& queue)
      : services((dir / "services.db").string(), queue, false), analytics((dir / "analytics.db").string(), clock) {
    services.initialize({});
    services.activate();
    services.authenticate(nullptr);
    queue.drain();
    transport = platform_online::makeHttpTransport(queue, 2);
    // The jitter's middle: every wait is its base (1 s, 2 s, 4 s, ...).
    online = std::make_unique<OnlineServices>(OnlineServices::Settings{url, kBoard}, *transport, clock, services, analytics,
                                              [] { return 0.5; });
  }
  LocalGameServices services;
  platform_local::LocalAnalytics analytics;
  std::unique_ptr<platform_online::HttpTransport> transport;
  std::unique_ptr<OnlineServices> online;  // last: goes first
};

class OnlineClient : public ::testing::Test {
 protected:
  OnlineClient() { begin(); }

  void begin() { game_ = std::make_unique<GameRun>(tmp_.path(), server_.url(), clock_, queue_); }
  // The game killed: nothing but what its files hold is left.
  void kill() { game_.reset(); }

  // Runs the client until it waits: nothing out, and nothing due at the clock's time.
  void run() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      game_->online->tick();
      queue_.drain();
      const auto wake = game_->online->nextWake();
      if (!game_->online->busy() && (!wake || *wake > clock_.now())) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FAIL() << "the client never settled";
  }
  void advance(double seconds) { clock_.advance(core::secondsToMicros(seconds)); }
  core::Micros waitLeft() const {
    const auto wake = game_->online->nextWake();
    return wake ? *wake - clock_.now() : -1;
  }

  void score(int n) {
    game_->services.reportScore(n, kBoard, nullptr);
    queue_.drain();
  }
  void event(const std::string& name) { game_->analytics.customEvent(name, {{"data", "rank: 3"}}); }
  std::int64_t unsent() const { return game_->analytics.unsentCount(); }

  FakeServicesServer server_;
  testing_support::TempDir tmp_;
  core::ManualClock clock_;
  core::MainQueue queue_;
  std::unique_ptr<GameRun> game_;
};

TEST_F(OnlineClient, QueuedResultsAndEventsReachTheServerOnceAndScoresClimbOneAtATime) {
  testing_support::TraceRecorder trace;
  for (int n = 1; n <= 3; ++n) score(n);
  game_->services.reportProgress("ach_10", 100.0, nullptr);
  for (int i = 0; i < 5; ++i) event("eventRateShow");
  run();
  ASSERT_EQ(server_.players().size(), 1u);
  const std::string me = server_.players()[0];
  // Everything but the next score went at once; the scores wait for the spacing the server asks.
  EXPECT_EQ(server_.scoresTaken(), std::vector<int>{1});
  EXPECT_EQ(server_.eventsKept(), 5u);
  EXPECT_EQ(server_.achievements(me).at("ach_10"), 100.0);
  EXPECT_EQ(waitLeft(), OnlineServices::kScoreSpacing);
  advance(1);
  run();
  EXPECT_EQ(server_.scoresTaken(), std::vector<int>{1});
  advance(1.2);
  run();
  advance(2.2);
  run();
  EXPECT_EQ(server_.scoresTaken(), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(game_->online->settled());
  EXPECT_EQ(unsent(), 0);
  EXPECT_TRUE(game_->services.pendingScores().empty());
  EXPECT_TRUE(game_->services.pendingAchievements().empty());
  EXPECT_EQ(server_.count("POST", "/v1/events"), 1);
  // The token went in every request after the first, and into no trace or log line.
  for (const auto& s : server_.seen())
    if (s.path != "/v1/players") {
      EXPECT_FALSE(s.token.empty()) << s.path;
    }
  const std::string token = server_.seen().back().token;
  for (const auto& e : trace.events) EXPECT_EQ(e.text.find(token), std::string::npos) << e.kind << ": " << e.text;
}

TEST_F(OnlineClient, AFailureWaitsOneSecondDoublingBeforeTryingAgain) {
  event("eventWinGame");
  server_.failNext(3, 503);
  run();
  EXPECT_EQ(server_.seen().size(), 1u);
  for (const core::Micros wait : {1'000'000, 2'000'000, 4'000'000}) {
    ASSERT_EQ(waitLeft(), wait);
    advance(static_cast<double>(wait) / 1e6 - 0.1);
    run();  // not yet
    const std::size_t before = server_.seen().size();
    advance(0.1);
    run();
    EXPECT_GT(server_.seen().size(), before);
  }
  EXPECT_EQ(server_.eventsKept(), 1u);
  EXPECT_EQ(game_->online->failuresInARow(), 0);
  EXPECT_EQ(unsent(), 0);
}

TEST_F(OnlineClient, AScoreRefusedAsTooSoonWaitsLongerEachTimeWhileTheRestGoesOn) {
  run();  // the account
  server_.refuseScoresAsTooSoon(3);
  score(1);
  run();
  for (const core::Micros wait : {OnlineServices::kScoreSpacing, OnlineServices::kScoreSpacing, core::Micros{4'000'000}}) {
    ASSERT_EQ(waitLeft(), wait);
    event("eventRateNo");  // not held up by the score
    run();
    EXPECT_EQ(unsent(), 0);
    advance(static_cast<double>(wait) / 1e6);
    run();
  }
  EXPECT_EQ(server_.scoresTaken(), std::vector<int>{1});
  EXPECT_TRUE(game_->online->settled());
}

TEST_F(OnlineClient, ABatchWhoseAnswerWasLostIsSentAgainAndCountedOnce) {
  run();  // the account
  for (int i = 0; i < 3; ++i) event("eventRateNo");
  server_.loseNextAnswer();
  run();
  EXPECT_EQ(server_.eventsKept(), 3u);  // the server has them; the game does not know it
  EXPECT_EQ(unsent(), 3);
  advance(1);
  run();
  EXPECT_EQ(server_.eventsKept(), 3u);
  EXPECT_EQ(server_.duplicatesAnswered(), 3);
  EXPECT_EQ(unsent(), 0);
}

TEST_F(OnlineClient, AServerDownAndBackGetsEverythingOnceEvenFromAGameKilledMeanwhile) {
  run();  // the account
  server_.stop();
  score(1);
  event("eventRateShow");
  event("eventRateYes");
  run();
  EXPECT_GT(waitLeft(), 0);
  kill();  // offline, with all of it waiting
  begin();
  score(2);
  event("eventWinGame");
  run();
  server_.start();  // the same port
  advance(1);
  run();
  advance(2.2);
  run();
  EXPECT_EQ(server_.players().size(), 1u) << "the account was kept across the kill";
  EXPECT_EQ(server_.scoresTaken(), (std::vector<int>{1, 2}));
  EXPECT_EQ(server_.eventsKept(), 3u);
  EXPECT_EQ(server_.duplicatesAnswered(), 0);
  EXPECT_EQ(unsent(), 0);
  EXPECT_TRUE(game_->online->settled());
}

TEST_F(OnlineClient, ARefusedTokenMakesOneNewAccountAndThenStopsInsteadOfLooping) {
  score(1);
  run();
  ASSERT_EQ(server_.players().size(), 1u);
  // The server forgot its accounts: one new one, and what it had is sent again to it.
  server_.forgetTokens();
  event("eventRateNo");
  run();
  ASSERT_EQ(server_.players().size(), 2u);
  EXPECT_EQ(server_.best(server_.players()[1], kBoard), 1);
  EXPECT_EQ(unsent(), 0);
  EXPECT_EQ(game_->services.account().player, server_.players()[1]);
  // A server that refuses every token: one more account, refused as well, then the client stops.
  server_.refuseAllTokens();
  event("eventWinGame");
  for (int i = 0; i < 20; ++i) {
    run();
    advance(60);
  }
  EXPECT_EQ(server_.players().size(), 3u);
  EXPECT_TRUE(game_->online->stopped());
  EXPECT_EQ(unsent(), 1) << "the event waits on the device";
}

TEST_F(OnlineClient, TheDisplayShowsTheWorldAndSaysWhenItIsOffline) {
  for (int i = 0; i < 12; ++i) server_.seedPlayer("p-" + std::to_string(1 + i), kBoard, 10 * (i + 1));
  score(1);
  run();
  EXPECT_EQ(game_->services.worldBoard().state, World::State::loading);  // nothing asked for yet
  game_->services.showLeaderboardUI();
  run();
  const World& world = game_->services.worldBoard();
  ASSERT_EQ(world.state, World::State::online);
  EXPECT_EQ(world.top.size(), 10u);
  EXPECT_EQ(world.top.front().score, 120);
  EXPECT_EQ(world.players, 13);
  ASSERT_TRUE(world.me.has_value());
  EXPECT_EQ(world.me->rank, 13);
  EXPECT_EQ(world.around.size(), 3u);  // ranks 11 to 13: none below the last
  EXPECT_EQ(world.around.back().player, world.me->player);
  game_->services.overlay().press(LocalGameServices::kCloseButton.x + 5, LocalGameServices::kCloseButton.y + 5);

  // Down: opening again keeps the last board until the server fails to answer, then says so; the
  // best on this device stays.
  server_.stop();
  game_->services.showLeaderboardUI();
  EXPECT_EQ(game_->services.worldBoard().state, World::State::online);
  run();
  EXPECT_EQ(game_->services.worldBoard().state, World::State::offline);
  ASSERT_EQ(game_->services.bestScores().size(), 1u);
  EXPECT_EQ(game_->services.bestScores()[0].score, 1);
  // Back while the display is open: it is read again at the next try.
  server_.start();
  advance(1);
  run();
  EXPECT_EQ(game_->services.worldBoard().state, World::State::online);
}

}  // namespace
}  // namespace online_test
