// Hostile and broken requests, a flood, the database going away, and the command line's exits.
#include <fstream>
#include <chrono>
#include <thread>

#include "tests/server/server_fixture.h"

#include "server/json_depth.h"
#include "server/request_checks.h"

namespace server_tests {
namespace {

using nlohmann::json;

// Sends the real server process bad, too many or unlucky requests and checks the refusal, then
// looks behind the reply with psql or the log for what was kept. Tests built on the fixture have a
// database of their own, and those that need a server start it with serve(), passing settings as
// environment variables. The command line test runs the program to its end instead, and the last
// test calls the checking functions directly, with no server or database.
TEST_F(ServerTest, HostileRequestsAreRefusedWithTheirReason) {
  ServerProcess& s = serve();
  const std::string t = s.newPlayer();
  // Every bracket is closed, so this is valid JSON and the 400 cannot come from a syntax error.
  const std::string deep = std::string(9, '[') + std::string(9, ']');
  // The event is well formed apart from its depth: body, list, event and params make four levels,
  // the six arrays bring it to ten.
  const std::string deepEvents = R"({"events":[{"id":"a","name":"b","time":"2027-01-02T14:00:00Z","params":{"k":)" +
                                 std::string(6, '[') + std::string(6, ']') + "}}]}";
  // At some 54 bytes an event this is about 27 KB, far below the 300 KB row, so the 413 is for the
  // number of events.
  json many = {{"events", json::array()}};
  for (int i = 0; i < 501; ++i) many["events"].push_back({{"id", std::to_string(i)}, {"name", "n"}, {"time", "2027-01-02T14:00:00Z"}});
  struct Case {
    const char* what;
    std::string path, body, token;
    int status;
  };
  // Rows differ from a good request in one point where they can, so the status has one cause. The
  // oversized events body is only spaces, not JSON, and must still get 413 rather than 400: size
  // is judged before content. The NUL row gives its length, 18, because a string built from the
  // bare literal would end at the NUL and leave a valid body of 15 bytes.
  const Case cases[] = {
      {"oversized score", "/v1/scores", R"({"leaderboard":"b","score":1,"x":")" + std::string(70 * 1024, 'a') + "\"}", t, 413},
      {"oversized events", "/v1/events", std::string(300 * 1024, ' '), t, 413},
      {"501 events", "/v1/events", many.dump(), t, 413},
      {"deep", "/v1/scores", deep, t, 400},
      {"deep params", "/v1/events", deepEvents, t, 400},
      {"malformed", "/v1/scores", R"({"leaderboard":"b","score":)", t, 400},
      {"not an object", "/v1/achievements", "[1,2]", t, 400},
      {"score as text", "/v1/scores", R"({"leaderboard":"b","score":"5"})", t, 400},
      {"score as fraction", "/v1/scores", R"({"leaderboard":"b","score":1.5})", t, 400},
      {"score too big", "/v1/scores", R"({"leaderboard":"b","score":18446744073709551615})", t, 400},
      {"board id with a quote", "/v1/scores", R"({"leaderboard":"b'; DROP TABLE scores;--","score":1})", t, 400},
      {"a player id in the body", "/v1/scores", R"({"leaderboard":"b","score":1,"player":"p-1"})", t, 400},
      {"percent over 100", "/v1/achievements", R"({"achievement":"a","percent":100.5})", t, 400},
      {"no such day", "/v1/events", R"({"events":[{"id":"a","name":"b","time":"2027-02-29T00:00:00Z"}]})", t, 400},
      {"NUL in a param", "/v1/events", R"({"events":[{"id":"a","name":"b","time":"2027-01-02T00:00:00Z","params":{"k":"\u0000"}}]})", t, 400},
      {"bad install id", "/v1/players", R"({"install":"a b"})", "", 400},
      {"a NUL byte after the object", "/v1/players", std::string("{\"install\":\"a\"}\0[[", 18), "", 400},
      {"no token", "/v1/scores", R"({"leaderboard":"b","score":1})", "", 401},
      {"wrong token", "/v1/scores", R"({"leaderboard":"b","score":1})", std::string(43, 'A'), 401},
      {"token of another form", "/v1/events", R"({"events":[]})", "x", 401},
  };
  // EXPECT lets the remaining rows run after a wrong one. A reply that is not JSON parses to a
  // discarded value without an "error" key, so it fails here instead of throwing.
  for (const Case& c : cases) {
    const Reply r = s.post(c.path, c.body, c.token);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body.substr(0, 200);
    EXPECT_TRUE(parse(r).contains("error")) << c.what << ": " << r.body.substr(0, 200);
  }
  // 11 and -1 lie just outside the accepted range of 0 to 10.
  EXPECT_EQ(s.get("/v1/leaderboards/b?around=11", t).status, 400);
  EXPECT_EQ(s.get("/v1/leaderboards/b?around=-1", t).status, 400);
  // This route answers without a token, yet a token that belongs to nobody is refused, not treated
  // as anonymous.
  EXPECT_EQ(s.get("/v1/leaderboards/b", std::string(43, 'B')).status, 401);
  EXPECT_EQ(s.get("/v1/players/1").status, 404);
  // Nothing refused was kept, and the server still answers.
  EXPECT_EQ(cluster_->psql("SELECT (SELECT count(*) FROM scores) + (SELECT count(*) FROM events) + (SELECT count(*) FROM achievements)"), "0\n");
  EXPECT_EQ(s.get("/v1/health").status, 200);
}

TEST_F(ServerTest, ATokenReachesOnlyItsOwnPlayersData) {
  ServerProcess& s = serve({{"PITCHQUIZ_SERVICES_MIN_SCORE_INTERVAL_MS", "0"}});
  const std::string a = s.newPlayer(), b = s.newPlayer();
  // A best may rise only by one at a time, so A has to climb 1, 2, 3; the interval of 0 above lets
  // it do so without waiting.
  for (int score = 1; score <= 3; ++score) ASSERT_EQ(s.post("/v1/scores", scoreBody("lb", score), a).status, 200);
  // B's reports start from B's own best, whatever A has.
  EXPECT_EQ(s.post("/v1/scores", scoreBody("lb", 4), b).status, 422);
  EXPECT_EQ(parse(s.post("/v1/scores", scoreBody("lb", 1), b))["best"], 1);
  EXPECT_EQ(parse(s.post("/v1/achievements", R"({"achievement":"x","percent":10})", b))["percent"], 10);
  EXPECT_EQ(parse(s.post("/v1/achievements", R"({"achievement":"x","percent":90})", a))["percent"], 90);
  // Were the progress shared, A's 90 would be the answer here, since progress never goes down.
  EXPECT_EQ(parse(s.post("/v1/achievements", R"({"achievement":"x","percent":20})", b))["percent"], 20);
  const json board = parse(s.get("/v1/leaderboards/lb", b));
  EXPECT_EQ(board["me"]["score"], 1);
  EXPECT_EQ(board["me"]["rank"], 2);
  // A was created first, so ordering by player puts its 3 before B's 1.
  EXPECT_EQ(cluster_->psql("SELECT string_agg(best::text, ',' ORDER BY player) FROM scores"), "3,1\n");
}

TEST_F(ServerTest, AFloodIsRefusedWithRetryAfter) {
  // The limits count a minute of the clock at a time, and the counts start again at its turn: the
  // run (some 5 s; up to 20 s on a machine so busy that the copies add up late) keeps clear of one.
  const long second = static_cast<long>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count() % 60);
  // At second 45 this sleeps 16 s and starts at second 1 of the next minute; up to second 30 there
  // is room enough left.
  if (second > 30) std::this_thread::sleep_for(std::chrono::seconds(61 - second));
  // What the copies add up once a second, waited for (a busy machine's second may be late).
  auto within10s = [](auto&& holds) {
    for (int i = 0; i < 50 && !holds(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Asked once more after the last sleep, so a change during it still counts.
    return holds();
  };
  ServerProcess& s = serve({{"PITCHQUIZ_SERVICES_RATE_PER_TOKEN", "5"}, {"PITCHQUIZ_SERVICES_RATE_PER_ADDRESS", "40"}});
  const std::string t = s.newPlayer();
  std::vector<int> statuses;
  for (int i = 0; i < 8; ++i) statuses.push_back(s.get("/v1/leaderboards/lb", t).status);
  // Creating the player did not use up any of the token's five requests, or the first 429 would
  // come sooner.
  EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 200, 200, 429, 429, 429}));
  const Reply limited = s.get("/v1/leaderboards/lb", t);
  // A missing header reads as "", which atoi turns into 0, so it fails the range below.
  const int wait = std::atoi(header(limited, "Retry-After").c_str());
  EXPECT_TRUE(wait >= 1 && wait <= 60) << header(limited, "Retry-After");
  // Another player's token is counted apart, until the address's own limit.
  const std::string u = s.newPlayer();
  EXPECT_EQ(s.get("/v1/leaderboards/lb", u).status, 200);
  // 0 means not refused yet, so a refusal of the very first request would not be recorded.
  int refusedAt = 0;
  for (int i = 0; i < 60 && !refusedAt; ++i)
    if (s.get("/v1/health").status == 429) refusedAt = i;
  EXPECT_GT(refusedAt, 0);
  // Twelve requests came before this loop: two new players and ten board reads. If health checks
  // alone were counted, the first refusal would be at i = 40, so a lower number shows that the
  // address's count spans routes and tokens.
  EXPECT_LT(refusedAt, 40);
  // The counts reach the database, where a second copy reads them.
  EXPECT_TRUE(within10s([&] {
    // The token was used nine times but the total is 5: refused requests are not added. The other
    // player's token has one hit, so the highest row is this one.
    return cluster_->psql("SELECT hits = 5 FROM rate_windows WHERE key LIKE 't:%' ORDER BY hits DESC LIMIT 1") == "t\n";
  }));
  // A second copy takes the token's first request (it has not read the total yet), adds it to the
  // total at its next second, and refuses from then on.
  ServerProcess& copy = serve({{"PITCHQUIZ_SERVICES_RATE_PER_TOKEN", "5"}});
  EXPECT_EQ(copy.get("/v1/leaderboards/lb", t).status, 200);
  // Once its one request is in the total (its own count still under the limit), it refuses.
  EXPECT_TRUE(within10s([&] {
    // Five from the first server and one from the copy make 6.
    return cluster_->psql("SELECT hits >= 6 FROM rate_windows WHERE key LIKE 't:%' ORDER BY hits DESC LIMIT 1") == "t\n";
  }));
  EXPECT_EQ(copy.get("/v1/leaderboards/lb", t).status, 429);
}

TEST_F(ServerTest, TheLogHasOneLineARequestAndNoSecrets) {
  ServerProcess& s = serve();
  const std::string t = s.newPlayer();
  s.post("/v1/scores", scoreBody("secret-board-body", 1), t);
  // The token is also put in the query string, so a log line that carried the query would give it
  // away.
  s.get("/v1/leaderboards/lb?around=3&token=" + t, t);
  // Stopping first lets the log include the shutdown line checked below.
  EXPECT_EQ(s.stop(), 0);
  const std::string log = s.log();
  EXPECT_EQ(log.find(t), std::string::npos) << log;
  EXPECT_EQ(log.find("secret-board-body"), std::string::npos) << log;
  EXPECT_NE(log.find("pitchquiz-services: POST /v1/scores 200 "), std::string::npos) << log;
  // The status follows the path directly, which holds only if the query is left out.
  EXPECT_NE(log.find("pitchquiz-services: GET /v1/leaderboards/lb 200 "), std::string::npos) << log;
  EXPECT_NE(log.find("stopping on SIGTERM"), std::string::npos) << log;
}

TEST_F(ServerTest, TheDatabaseGoingAwayAnswers503UntilItIsBack) {
  ServerProcess& s = serve();
  const std::string t = s.newPlayer();
  cluster_->stop();
  EXPECT_EQ(s.get("/v1/health").status, 503) << s.log();
  const Reply r = s.post("/v1/scores", scoreBody("lb", 1), t);
  EXPECT_EQ(r.status, 503);
  EXPECT_EQ(parse(r)["error"], "unavailable");
  // Everything after this needs the database, hence ASSERT. The data folder is the same, so the
  // player and its token are still there.
  ASSERT_TRUE(cluster_->start());
  Reply back;
  // The first replies may still fail while the server finds its database again, so up to 20 tries
  // are allowed.
  for (int i = 0; i < 20 && back.status != 200; ++i) back = s.get("/v1/health");
  EXPECT_EQ(back.status, 200);
  // A resent score answers accepted false, so true shows that the report refused with 503 was not
  // stored.
  EXPECT_EQ(parse(s.post("/v1/scores", scoreBody("lb", 1), t))["accepted"], true);
}

TEST_F(ServerTest, TheCommandLineAndSettingsExitAsDocumented) {
  const std::string dir = ::testing::TempDir();
  const std::string good = dir + "/pqs-good.conf", bad = dir + "/pqs-bad.conf";
  // Each stream is a temporary, closed at the end of its statement, so the files are complete
  // before the program reads them.
  std::ofstream(good) << "# a comment\nlisten = 127.0.0.1:1\ndatabase_url = " << cluster_->url() << "\n";
  std::ofstream(bad) << "listen = 127.0.0.1:1\npool_size = many\n";
  struct Case {
    const char* what;
    std::string args;
    std::map<std::string, std::string> env;
    int code;
    const char* says;
  };
  // The codes follow sysexits.h: 64 for wrong usage, 78 for configuration, 69 for an unavailable
  // service. The unreachable databases name a socket folder that does not exist, so connecting
  // fails at once.
  const Case cases[] = {
      {"help", "--help", {}, 0, "usage: pitchquiz-services"},
      {"version", "--version", {}, 0, "pitchquiz-services 1."},
      {"unknown option", "--port 9", {}, 64, "pitchquiz-services: unknown argument \"--port\""},
      {"config without a file", "--config", {}, 64, "--config needs a file"},
      {"verbose and quiet", "--verbose --quiet", {}, 64, "cannot go together"},
      {"no database", "", {}, 78, "no database"},
      {"bad value in the file", "--config " + bad, {}, 78, "pqs-bad.conf:2: pool_size must be a whole number"},
      {"bad value in the environment", "--config " + good, {{"PITCHQUIZ_SERVICES_LISTEN", "nowhere"}}, 78, "PITCHQUIZ_SERVICES_LISTEN: listen must be HOST:PORT"},
      {"missing file", "--config " + dir + "/none.conf", {}, 78, "cannot read the config file"},
      {"database unreachable", "", {{"PITCHQUIZ_SERVICES_DATABASE_URL", "postgresql:///x?host=/nonexistent&port=1"}}, 69, "cannot reach the database"},
      // The environment beats the file: the file's database is fine, the environment's is not.
      {"environment over the file", "--config " + good, {{"PITCHQUIZ_SERVICES_DATABASE_URL", "postgresql:///x?host=/nonexistent&port=1"}}, 69, "cannot reach the database"},
  };
  for (const Case& c : cases) {
    std::string log;
    EXPECT_EQ(runToEnd(c.args, c.env, log), c.code) << c.what << ": " << log;
    EXPECT_NE(log.find(c.says), std::string::npos) << c.what << ": " << log;
    // Help and version print plain text; only failures must begin with the program's name.
    if (c.code != 0) {
      EXPECT_EQ(log.rfind("pitchquiz-services: ", 0), 0u) << c.what << ": " << log;
    }
  }
}

// Leap days follow the full rule: 2000 has one, 2100 does not. A time needs its seconds and a
// final Z, and 1999 is refused although the date exists.
TEST(ServerRequestChecks, TimesDepthAndIdsAreReadExactly) {
  const std::pair<const char*, bool> times[] = {
      {"2027-01-02T14:00:00Z", true},       {"2028-02-29T23:59:59.123456Z", true}, {"2027-02-29T00:00:00Z", false},
      {"2027-13-01T00:00:00Z", false},      {"2027-01-02T24:00:00Z", false},       {"2027-01-02T14:00:00", false},
      {"2027-01-02T14:00:00+01:00", false}, {"2027-01-02 14:00:00Z", false},       {"2027-01-02T14:00:00.Z", false},
      {"1999-12-31T23:59:59Z", false},      {"2100-02-29T00:00:00Z", false},       {"2000-02-29T00:00:00Z", true},
  };
  for (const auto& [t, ok] : times) EXPECT_EQ(pqs::validUtcTime(t), ok) << t;
  // Brackets inside strings do not count: the object and three arrays of "b" make exactly 4.
  // Below, the escaped quote must not end the string, or its brackets would count too.
  EXPECT_TRUE(pqs::jsonDepthWithin(R"({"a":"[[[[[[[[[[[[","b":[[[]]]})", 4));
  EXPECT_TRUE(pqs::jsonDepthWithin(R"({"a":"\"[[[[[[[[[[[["})", 1));
  EXPECT_FALSE(pqs::jsonDepthWithin("[[[[[", 4));
  EXPECT_FALSE(pqs::validId(std::string(65, 'a')));
  EXPECT_TRUE(pqs::validId(std::string(64, 'a')));
  // No value means the default of 2; a number followed by other text is refused whole.
  EXPECT_EQ(pqs::parseAround(""), 2);
  EXPECT_EQ(pqs::parseAround("10"), 10);
  EXPECT_EQ(pqs::parseAround("1x"), std::nullopt);
}

}  // namespace
}  // namespace server_tests
