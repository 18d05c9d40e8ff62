// API v1 against a real PostgreSQL: players, scores with the game's rules, achievements, the
// leaderboard's ranks, events kept once, CORS.
#include <openssl/sha.h>

#include <thread>

#include "tests/server/server_fixture.h"

namespace server_tests {
namespace {

using nlohmann::json;

TEST_F(ServerTest, PlayersGetTheirOwnTokenAndOnlyItsHashIsKept) {
  ServerProcess& s = serve();
  const Reply a = s.post("/v1/players", R"({"install":"same-install"})");
  const Reply b = s.post("/v1/players", R"({"install":"same-install"})");
  ASSERT_EQ(a.status, 201) << a.body;
  ASSERT_EQ(b.status, 201) << b.body;
  const std::string ta = parse(a)["token"], tb = parse(b)["token"];
  EXPECT_EQ(ta.size(), 43u);
  EXPECT_NE(ta, tb);
  EXPECT_NE(parse(a)["player"], parse(b)["player"]);
  EXPECT_EQ(std::string(parse(a)["player"]).rfind("p-", 0), 0u);

  unsigned char d[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(ta.data()), ta.size(), d);
  char hex[65];
  for (int i = 0; i < 32; ++i) std::snprintf(hex + 2 * i, 3, "%02x", d[i]);
  const std::string stored = cluster_->psql("SELECT encode(token_hash, 'hex') FROM players ORDER BY id");
  EXPECT_NE(stored.find(hex), std::string::npos) << stored;
  EXPECT_EQ(cluster_->psql("SELECT count(*) FROM players WHERE position(convert_to('" + ta +
                           "', 'UTF8') in token_hash) > 0 OR install = '" + ta + "'"),
            "0\n");
  EXPECT_EQ(s.get("/v1/leaderboards/any", ta).status, 200);
  EXPECT_EQ(s.log().find(ta), std::string::npos) << "the token reached the log";
}

TEST_F(ServerTest, ScoresKeepTheBestAndRefuseWhatTheGameCannotProduce) {
  ServerProcess& fast = serve({{"PITCHQUIZ_SERVICES_MIN_SCORE_INTERVAL_MS", "0"}});
  const std::string t = fast.newPlayer();
  struct Step {
    long score;
    int status;
    long best;
    bool accepted;
  };
  const Step steps[] = {
      {2, 422, 0, false},  // a first best is 1
      {1, 200, 1, true},   {1, 200, 1, false},  // resent: the same answer, nothing changes
      {3, 422, 0, false},  // a jump of two
      {2, 200, 2, true},   {1, 200, 2, false},  {3, 200, 3, true},
      {1000, 422, 0, false},
  };
  for (const Step& step : steps) {
    const Reply r = fast.post("/v1/scores", scoreBody("board", step.score), t);
    ASSERT_EQ(r.status, step.status) << "score " << step.score << ": " << r.body;
    if (step.status == 200) {
      EXPECT_EQ(parse(r)["best"], step.best) << step.score;
      EXPECT_EQ(parse(r)["accepted"], step.accepted) << step.score;
    } else {
      EXPECT_EQ(parse(r)["error"], "impossible_score");
    }
  }
  // Each leaderboard keeps its own best.
  EXPECT_EQ(parse(fast.post("/v1/scores", scoreBody("other", 1), t))["accepted"], true);

  // At the game's pace: a new best within two seconds of the last is refused, a resend is not.
  ServerProcess& paced = serve();
  const std::string u = paced.newPlayer();
  EXPECT_EQ(paced.post("/v1/scores", scoreBody("board", 1), u).status, 200);
  EXPECT_EQ(paced.post("/v1/scores", scoreBody("board", 2), u).status, 422);
  EXPECT_EQ(paced.post("/v1/scores", scoreBody("board", 1), u).status, 200);
  EXPECT_EQ(cluster_->psql("SELECT best FROM scores s JOIN players p ON p.id = s.player "
                           "WHERE leaderboard = 'board' ORDER BY p.id"),
            "3\n1\n");
}

TEST_F(ServerTest, AchievementProgressNeverGoesDown) {
  ServerProcess& s = serve();
  const std::string t = s.newPlayer();
  const std::pair<const char*, double> steps[] = {{"40", 40}, {"12.5", 40}, {"40.25", 40.25}, {"100", 100}, {"0", 100}};
  for (const auto& [sent, stored] : steps) {
    const Reply r = s.post("/v1/achievements", std::string(R"({"achievement":"first.win","percent":)") + sent + "}", t);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_DOUBLE_EQ(parse(r)["percent"].get<double>(), stored) << sent;
  }
}

TEST_F(ServerTest, LeaderboardRanksByScoreThenByWhoReachedItFirst) {
  ServerProcess& s = serve({{"PITCHQUIZ_SERVICES_MIN_SCORE_INTERVAL_MS", "0"}});
  // 14 players: player i reaches best 1 + i % 7, in order of i, so ties go to the earlier one.
  std::vector<std::string> tokens;
  std::vector<std::string> ids;
  for (int i = 0; i < 14; ++i) {
    const Reply r = s.post("/v1/players", R"({"install":"p)" + std::to_string(i) + R"("})");
    tokens.push_back(parse(r)["token"]);
    ids.push_back(parse(r)["player"]);
    for (int score = 1; score <= 1 + i % 7; ++score) ASSERT_EQ(s.post("/v1/scores", scoreBody("lb", score), tokens[i]).status, 200);
  }
  // Expected order: best 7 (players 6, 13), 6 (5, 12), 5 (4, 11), 4 (3, 10), 3 (2, 9), 2 (1, 8), 1 (0, 7).
  std::vector<int> order;
  for (int best = 7; best >= 1; --best) {
    order.push_back(best - 1);
    order.push_back(best - 1 + 7);
  }
  // Ranks below the top come from a snapshot made again each second, with the ties counted now.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const json board = parse(s.get("/v1/leaderboards/lb?around=2", tokens[3]));
  ASSERT_EQ(board["top"].size(), 10u) << board.dump();
  for (int rank = 1; rank <= 10; ++rank) {
    EXPECT_EQ(board["top"][rank - 1]["rank"], rank);
    EXPECT_EQ(board["top"][rank - 1]["player"], ids[order[rank - 1]]) << "rank " << rank;
  }
  EXPECT_EQ(board["players"], 14);
  // Player 3 (best 4) is 7th: after 6, 13, 5, 12, 4, 11; before 10.
  EXPECT_EQ(board["me"], (json{{"rank", 7}, {"player", ids[3]}, {"score", 4}}));
  ASSERT_EQ(board["around"].size(), 5u) << board.dump();
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(board["around"][k]["rank"], 5 + k);
    EXPECT_EQ(board["around"][k]["player"], ids[order[4 + k]]);
  }
  // The last player sees only those above; around=0 is the player alone; no token: no "me".
  const json last = parse(s.get("/v1/leaderboards/lb?around=3", tokens[7]));
  EXPECT_EQ(last["me"]["rank"], 14);
  EXPECT_EQ(last["around"].size(), 4u);
  EXPECT_EQ(parse(s.get("/v1/leaderboards/lb?around=0", tokens[6]))["around"].size(), 1u);
  const json anonymous = parse(s.get("/v1/leaderboards/lb"));
  EXPECT_TRUE(anonymous["me"].is_null());
  EXPECT_EQ(anonymous["top"].size(), 10u);
  // A player with no score there, and a board nobody played.
  const std::string newcomer = s.newPlayer();
  const json none = parse(s.get("/v1/leaderboards/lb", newcomer));
  EXPECT_TRUE(none["me"].is_null());
  EXPECT_TRUE(none["around"].empty());
  EXPECT_EQ(parse(s.get("/v1/leaderboards/empty", newcomer)), (json{{"top", json::array()}, {"me", nullptr}, {"around", json::array()}, {"players", 0}}));
}

// The snapshot is merged each second, not made anew: a best that nobody holds any more must leave
// it, and the counts above the rest must follow, or the ranks below the top (which come from it)
// drift from the truth.
TEST_F(ServerTest, RanksBelowTheTopStayExactAsBestsMove) {
  ServerProcess& s = serve({{"PITCHQUIZ_SERVICES_MIN_SCORE_INTERVAL_MS", "0"}});
  auto raise = [&](const std::string& token, int from, int to) {
    for (int score = from; score <= to; ++score) ASSERT_EQ(s.post("/v1/scores", scoreBody("drift", score), token).status, 200);
  };
  for (int i = 0; i < 10; ++i) raise(s.newPlayer(), 1, 4);  // the top ten, at 4
  const std::string low = s.newPlayer(), mover = s.newPlayer(), late = s.newPlayer();
  auto rank = [&](const std::string& token) { return parse(s.get("/v1/leaderboards/drift?around=0", token))["me"]["rank"]; };
  const auto snapshot = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1500)); };
  raise(low, 1, 1);
  raise(mover, 1, 2);
  snapshot();  // bests 4, 2 and 1
  EXPECT_EQ(rank(low), 12);
  raise(mover, 3, 3);  // best 2 is held by nobody now
  raise(late, 1, 3);   // and one more player is above 1
  snapshot();
  EXPECT_EQ(rank(mover), 11);
  EXPECT_EQ(rank(late), 12);
  EXPECT_EQ(rank(low), 13);
  EXPECT_EQ(parse(s.get("/v1/leaderboards/drift", low))["players"], 13);
}

TEST_F(ServerTest, EventsAreKeptOncePerPlayerAndIdHoweverOftenSent) {
  ServerProcess& s = serve();
  const std::string a = s.newPlayer(), b = s.newPlayer();
  auto event = [](const std::string& id) {
    return json{{"id", id}, {"name", "question_answered"}, {"time", "2027-01-02T14:00:00.250Z"}, {"params", {{"right", "yes"}, {"n", 3}}}};
  };
  json batch = {{"events", json::array()}};
  for (int i = 0; i < 100; ++i) batch["events"].push_back(event("e-" + std::to_string(i)));
  batch["events"].push_back(event("e-7"));  // twice in the same batch
  EXPECT_EQ(parse(s.post("/v1/events", batch.dump(), a)), (json{{"accepted", 100}, {"duplicates", 1}}));
  EXPECT_EQ(parse(s.post("/v1/events", batch.dump(), a)), (json{{"accepted", 0}, {"duplicates", 101}}));
  // The same ids from another player are that player's own.
  EXPECT_EQ(parse(s.post("/v1/events", batch.dump(), b)), (json{{"accepted", 100}, {"duplicates", 1}}));
  EXPECT_EQ(parse(s.post("/v1/events", R"({"events":[]})", b)), (json{{"accepted", 0}, {"duplicates", 0}}));
  EXPECT_EQ(cluster_->psql("SELECT count(*), count(DISTINCT player) FROM events"), "200|2\n");
  EXPECT_EQ(cluster_->psql("SELECT params->>'right', params->>'n', time = '2027-01-02 14:00:00.25+00' FROM events WHERE id = 'e-7' LIMIT 1"),
            "yes|3|t\n");
}

TEST_F(ServerTest, CorsAnswersOnlyTheAllowedOrigins) {
  ServerProcess& s = serve({{"PITCHQUIZ_SERVICES_ORIGINS", "https://play.example, http://localhost:8000"}});
  const Reply pre = s.options("/v1/scores", "http://localhost:8000");
  EXPECT_EQ(pre.status, 204);
  EXPECT_EQ(header(pre, "Access-Control-Allow-Origin"), "http://localhost:8000");
  EXPECT_NE(header(pre, "Access-Control-Allow-Headers").find("Authorization"), std::string::npos);
  const Reply health = s.get("/v1/health", "", {{"Origin", "https://play.example"}});
  EXPECT_EQ(health.status, 200);
  EXPECT_EQ(header(health, "Access-Control-Allow-Origin"), "https://play.example");
  EXPECT_EQ(header(health, "Vary"), "Origin");
  for (const Reply& r : {s.options("/v1/scores", "https://evil.example"), s.get("/v1/health", "", {{"Origin", "https://play.example.evil"}})})
    EXPECT_EQ(r.headers.count("Access-Control-Allow-Origin"), 0u);
}

}  // namespace
}  // namespace server_tests
