// The client against the real services server (pitchquiz-services, built beside the game when
// its libraries are found) on 127.0.0.1, kept in a PostgreSQL 15 cluster this test makes in a
// temporary folder and stops. Skipped, with the reason, where either cannot be had.
#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/local/local_analytics.h"
#include "platform/local/local_game_services.h"
#include "platform/online/http_transport.h"
#include "platform/online/online_services.h"
#include "tests/app/headless_run.h"
#include "tests/server/pg_cluster.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"

namespace online_test {
namespace {

namespace fs = std::filesystem;

std::string serverBinary() {
  if (const char* b = std::getenv("PQ_SERVICES_BINARY")) return b;
  return (fs::path(PQ_BINARY).parent_path() / "server" / "pitchquiz-services").string();
}

int freePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

// The server as a process of its own on a port chosen here, so it comes back on the same one.
class ServerRun {
 public:
  // `minScoreIntervalMs`: 0 for a client on a manual clock, which is not the server's.
  ServerRun(const std::string& databaseUrl, int port, int minScoreIntervalMs = 0) {
    log_ = fs::temp_directory_path() / ("pq-client-server-" + std::to_string(port) + ".log");
    pid_ = ::fork();
    if (pid_ == 0) {
      std::FILE* f = std::fopen(log_.c_str(), "w");
      ::dup2(::fileno(f), 2);
      ::setenv("PITCHQUIZ_SERVICES_DATABASE_URL", databaseUrl.c_str(), 1);
      ::setenv("PITCHQUIZ_SERVICES_LISTEN", ("127.0.0.1:" + std::to_string(port)).c_str(), 1);
      ::setenv("PITCHQUIZ_SERVICES_MIN_SCORE_INTERVAL_MS", std::to_string(minScoreIntervalMs).c_str(), 1);
      const std::string binary = serverBinary();
      ::execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    for (int i = 0; i < 500 && !listening_; ++i) {
      std::ifstream in(log_);
      std::stringstream s;
      s << in.rdbuf();
      listening_ = s.str().find("listening on") != std::string::npos;
      if (!listening_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~ServerRun() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    fs::remove(log_);
  }
  bool listening() const { return listening_; }
  std::string log() const {
    std::ifstream in(log_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  pid_t pid_ = -1;
  fs::path log_;
  bool listening_ = false;
};

TEST(RealServer, ResultsAndEventsReachItOnceThroughAStopAndTheBoardShowsTheRank) {
  if (!fs::exists(serverBinary())) GTEST_SKIP() << "no services server built at " << serverBinary();
  // A cluster of its own (the server tests' own helper): unix socket in its folder, no TCP; as
  // root it runs as nobody.
  server_tests::PgCluster cluster;
  if (!cluster.started()) GTEST_SKIP() << cluster.why();
  const int port = freePort();
  auto server = std::make_unique<ServerRun>(cluster.url(), port);
  ASSERT_TRUE(server->listening()) << "the server did not start";

  testing_support::TempDir dir;
  testing_support::TraceRecorder trace;
  core::ManualClock clock;
  core::MainQueue queue;
  platform_local::LocalGameServices services((dir.path() / "services.db").string(), queue, false);
  platform_local::LocalAnalytics analytics((dir.path() / "analytics.db").string(), clock);
  services.initialize({});
  services.activate();
  services.authenticate(nullptr);
  queue.drain();
  auto transport = platform_online::makeHttpTransport(queue, 5);
  platform_online::OnlineServices online({"http://127.0.0.1:" + std::to_string(port), "board_real"}, *transport, clock,
                                         services, analytics, [] { return 0.5; });
  auto run = [&] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < until) {
      online.tick();
      queue.drain();
      const auto wake = online.nextWake();
      if (!online.busy() && (!wake || *wake > clock.now())) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "the client never settled";
  };

  services.reportScore(1, "board_real", nullptr);
  services.reportScore(2, "board_real", nullptr);
  queue.drain();
  analytics.customEvent("eventRateShow");
  analytics.customEvent("eventRateYes");
  run();
  clock.advance(platform_online::OnlineServices::kScoreSpacing);
  run();
  EXPECT_TRUE(services.pendingScores().empty());
  EXPECT_EQ(analytics.unsentCount(), 0);

  server.reset();  // down
  analytics.customEvent("eventWinGame");
  run();
  EXPECT_EQ(analytics.unsentCount(), 1);
  server = std::make_unique<ServerRun>(cluster.url(), port);
  ASSERT_TRUE(server->listening());
  clock.advance(1'000'000);
  run();
  EXPECT_EQ(analytics.unsentCount(), 0);

  services.showLeaderboardUI();
  run();
  const auto& world = services.worldBoard();
  ASSERT_EQ(world.state, platform_local::LocalGameServices::WorldBoard::State::online);
  ASSERT_TRUE(world.me.has_value());
  EXPECT_EQ(world.me->rank, 1);
  EXPECT_EQ(world.me->score, 2);
  // Every event was new to the server once.
  int accepted = 0;
  for (const std::string& line : trace.of("online"))
    if (line.rfind("events ", 0) == 0) {
      EXPECT_NE(line.find("duplicates 0"), std::string::npos) << line;
      accepted += std::atoi(line.c_str() + line.find("accepted ") + 9);
    }
  EXPECT_EQ(accepted, 3);
}

// The headless game against the server as it runs for players (2 s between two bests). Its
// bests are made first with no server (they wait on the device, as from a game played offline),
// then `online settle` runs the game in real time: every best reaches the server one question
// at a time and none is refused as too soon. (Played with the server from the start, a game on
// the manual clock can outrun the 2 s and have a best refused once, to be sent again later.)
TEST(RealServer, AHeadlessGameSettlesItsBestsOnTheServerInRealTime) {
  if (!fs::exists(serverBinary())) GTEST_SKIP() << "no services server built at " << serverBinary();
  server_tests::PgCluster cluster;
  if (!cluster.started()) GTEST_SKIP() << cluster.why();
  const int port = freePort();
  ServerRun server(cluster.url(), port, 2000);
  ASSERT_TRUE(server.listening()) << "the server did not start";
  const std::string services = " --services http://127.0.0.1:" + std::to_string(port);
  app_test::TempDir data;
  const std::string play = "advance 2.2\ntap ButtonStart\nadvance 1.2\n" + [] {
    std::string rights;
    for (int i = 0; i < 3; ++i) rights += "answer right\nadvance 1.5\ntap ButtonNext\nadvance 1.1\n";
    return rights;
  }() + "answer wrong\nadvance 3\n";
  const app_test::RunResult played = app_test::runGame("--headless --data-dir " + data.str(), play);
  ASSERT_EQ(played.exitCode, 0) << played.err;
  const app_test::RunResult r = app_test::runGame("--headless --data-dir " + data.str() + services, "online settle 30\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> scores;
  for (const std::string& line : r.of("online"))
    if (line.rfind("score ", 0) == 0) scores.push_back(line.substr(line.find(' ', 6) + 1));
  EXPECT_EQ(scores, (std::vector<std::string>{"1 best 1", "2 best 2", "3 best 3"}));
  EXPECT_EQ(r.of("online").back(), "settled");
  EXPECT_EQ(server.log().find(" 422 "), std::string::npos) << server.log();
  EXPECT_EQ(cluster.psql("SELECT best FROM scores"), "3\n");

  // `online wait` runs the clock for as long, whatever the client does; the display, opened,
  // has the world's answer by then.
  const app_test::RunResult board = app_test::runGame("--headless --data-dir " + data.str() + services,
                                                      "advance 2.2\ntap ButtonLeaderboard\nonline wait 1.5\nstore after\n");
  ASSERT_EQ(board.exitCode, 0) << board.err;
  EXPECT_NE(board.find("online", "board 1/1"), -1) << board.out;
  // (The line `store after` wrote: the session's end may be traced after it.)
  const auto stored = std::find_if(board.trace.rbegin(), board.trace.rend(),
                                   [](const app_test::TraceLine& l) { return l.kind == "value"; });
  ASSERT_NE(stored, board.trace.rend()) << board.out;
  EXPECT_NEAR(std::stod(stored->time), 2.2 + 1.5, 0.05);

  // Each wrong use named.
  struct Bad {
    std::string args, script, message;
  };
  for (const Bad& b : {Bad{"", "online settle\n", "this game has no services server (--services URL)"},
                       Bad{services, "online nap\n", "online needs 'settle [SECONDS]' or 'wait SECONDS'"},
                       Bad{services, "online wait\n", "online needs"},
                       Bad{services, "online settle 0\n", "online needs"},
                       Bad{services, "online settle 5 s\n", "online needs"}}) {
    const app_test::RunResult bad = app_test::runGame("--headless --data-dir " + data.str() + b.args, b.script);
    EXPECT_EQ(bad.exitCode, 1) << b.script;
    EXPECT_NE(bad.err.find(b.message), std::string::npos) << b.script << bad.err;
  }
}

}  // namespace
}  // namespace online_test
