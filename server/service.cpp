// Each route: limits, the token (when it needs one), the checked body, the store, the answer.
#include "server/service.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

#include "server/board_reads.h"
#include "server/log.h"
#include "server/request_checks.h"
#include "server/store.h"
#include "server/token.h"

namespace pqs {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr const char* kBoards = "/v1/leaderboards/";

void answer(Response& res, int status, const json& body) {
  res.status = status;
  res.setContent(body.dump(), "application/json");
}

void refuse(Response& res, int status, const std::string& code, const std::string& message) {
  answer(res, status, {{"error", code}, {"message", message}});
}

const char* codeOf(int status) {
  switch (status) {
    case 400: return "malformed";
    case 401: return "unauthorized";
    case 403: return "forbidden";
    case 404: return "not_found";
    case 405: return "method_not_allowed";
    case 409: return "conflict";
    case 413: return "too_large";
    case 422: return "refused";
    case 429: return "rate_limited";
    case 503: return "unavailable";
    default: return "internal";
  }
}

std::string bearer(const Request& req) {
  const std::string h = req.header("Authorization");
  return h.rfind("Bearer ", 0) == 0 ? h.substr(7) : std::string();
}

std::string addressOf(const Request& req, const Config& config) {
  if (config.trustForwardedFor && req.hasHeader("X-Forwarded-For")) {
    const std::string f = req.header("X-Forwarded-For");
    const auto comma = f.rfind(',');
    std::string last = comma == std::string::npos ? f : f.substr(comma + 1);
    last.erase(0, last.find_first_not_of(' '));
    if (!last.empty() && last.size() <= 64) return last;
  }
  return req.remoteAddr;
}

struct Context {
  const Config& config;
  Pool& pool;
  RateLimiter& limiter;
  BoardReads boards;
};

// Runs a route: the address's limit, then `body`; maps database faults to 503 and 500.
template <typename F>
Handler route(Context& cx, F body) {
  return [&cx, body](const Request& req, Response& res) {
    if (int wait = cx.limiter.check("a:" + addressOf(req, cx.config), cx.config.ratePerAddress)) {
      res.setHeader("Retry-After", std::to_string(wait));
      return refuse(res, 429, "rate_limited", "too many requests from this address; try again later");
    }
    try {
      body(req, res);
    } catch (const DatabaseDown& e) {
      if (logs(LogLevel::info)) logLine("database unreachable: " + std::string(e.what()));
      refuse(res, 503, "unavailable", "the database does not answer; try again later");
    } catch (const std::exception& e) {
      logLine("fault: " + std::string(e.what()));
      refuse(res, 500, "internal", "the server failed; try again later");
    }
  };
}

// The hash of the request's token, or nothing with the refusal written (401, 429). Whether a
// player has it is found by the call's own statement.
std::optional<std::string> tokenOf(Context& cx, const Request& req, Response& res) {
  const std::string token = bearer(req);
  if (!tokenWellFormed(token)) {
    refuse(res, 401, "unauthorized", "no token: send Authorization: Bearer <token>");
    return std::nullopt;
  }
  std::string hash = tokenHash(token);
  if (int wait = cx.limiter.check("t:" + hash.substr(0, 32), cx.config.ratePerToken)) {
    res.setHeader("Retry-After", std::to_string(wait));
    refuse(res, 429, "rate_limited", "too many requests for this player; try again later");
    return std::nullopt;
  }
  return hash;
}

void unknownToken(Response& res) { refuse(res, 401, "unauthorized", "unknown token"); }

template <typename T>
bool refused(const Checked<T>& checked, Response& res) {
  if (auto* r = std::get_if<Refusal>(&checked)) {
    refuse(res, r->status, r->status == 413 ? "too_large" : "malformed", r->message);
    return true;
  }
  return false;
}

std::string publicId(long long id) { return "p-" + std::to_string(id); }

json entry(const RankedEntry& e) { return {{"rank", e.rank}, {"player", publicId(e.player)}, {"score", e.score}}; }

json number(double v) {
  if (v == static_cast<double>(static_cast<long long>(v))) return static_cast<long long>(v);
  return v;
}

}  // namespace

Routes makeRoutes(const Config& config, Pool& pool, RateLimiter& limiter) {
  static Context* cx = nullptr;
  delete cx;
  const char* rc = std::getenv("PQS_READ_CONNS");
  const char* rb = std::getenv("PQS_READ_BATCH");
  cx = new Context{config, pool, limiter, BoardReads(pool, rc ? std::atoi(rc) : std::max(1, config.poolSize / 2), rb ? std::atoi(rb) : 64)};

  const Handler health = route(*cx, [](const Request&, Response& res) {
    auto c = cx->pool.take();
    c->exec("health", {});
    answer(res, 200, {{"ok", true}});
  });

  const Handler players = route(*cx, [](const Request& req, Response& res) {
    auto checked = checkNewPlayer(req.body);
    if (refused(checked, res)) return;
    const std::string token = newToken();
    auto c = cx->pool.take();
    const long long id = createPlayer(*c, tokenHash(token), std::get<NewPlayer>(checked).install);
    answer(res, 201, {{"player", publicId(id)}, {"token", token}});
  });

  const Handler scores = route(*cx, [](const Request& req, Response& res) {
    auto checked = checkScore(req.body);
    if (refused(checked, res)) return;
    const auto hash = tokenOf(*cx, req, res);
    if (!hash) return;
    auto c = cx->pool.take();
    const auto result = reportScore(*c, *hash, std::get<ScoreReport>(checked), cx->config.minScoreIntervalMs);
    if (!result) return unknownToken(res);
    const ScoreOutcome& out = *result;
    if (out.impossible)
      return refuse(res, 422, "impossible_score", "a new best is one more than the last, at most one every few seconds");
    answer(res, 200, {{"best", out.best}, {"accepted", out.accepted}});
  });

  const Handler achievements = route(*cx, [](const Request& req, Response& res) {
    auto checked = checkAchievement(req.body);
    if (refused(checked, res)) return;
    const auto hash = tokenOf(*cx, req, res);
    if (!hash) return;
    auto c = cx->pool.take();
    const auto percent = reportAchievement(*c, *hash, std::get<AchievementReport>(checked));
    if (!percent) return unknownToken(res);
    answer(res, 200, {{"percent", number(*percent)}});
  });

  const Handler board = route(*cx, [](const Request& req, Response& res) {
    const std::string board = req.path.substr(std::strlen(kBoards));
    if (!validId(board)) return refuse(res, 400, "malformed", "a leaderboard id is 1-64 characters of A-Z a-z 0-9 . _ -");
    const auto around = parseAround(req.hasParam("around") ? req.param("around") : "");
    if (!around) return refuse(res, 400, "malformed", "around must be a whole number from 0 to 10");
    std::optional<std::string> hash;
    if (req.hasHeader("Authorization")) {  // without a token: the top alone
      hash = tokenOf(*cx, req, res);
      if (!hash) return;
    }
    const auto read = cx->boards.read({board, hash, *around});
    if (!read) return unknownToken(res);
    const Board& b = *read;
    json top = json::array(), near = json::array();
    for (const auto& e : b.top) top.push_back(entry(e));
    for (const auto& e : b.around) near.push_back(entry(e));
    answer(res, 200, {{"top", top}, {"me", b.me ? entry(*b.me) : json(nullptr)}, {"around", near}, {"players", b.players}});
  });

  const Handler events = route(*cx, [](const Request& req, Response& res) {
    auto checked = checkEvents(req.body);
    if (refused(checked, res)) return;
    const auto hash = tokenOf(*cx, req, res);
    if (!hash) return;
    const auto& batch = std::get<EventBatch>(checked);
    auto c = cx->pool.take();
    const auto result = addEvents(*c, *hash, batch);
    if (!result) return unknownToken(res);
    const long long added = *result;
    answer(res, 200, {{"accepted", added}, {"duplicates", static_cast<long long>(batch.events.size()) - added}});
  });

  // By method and path; a path of no route is 404, a preflight of any path under /v1/ 204.
  auto dispatch = [=](const Request& req, Response& res) {
    const std::string& p = req.path;
    const bool get = req.method == "GET", post = req.method == "POST";
    if (get && p == "/v1/health") return health(req, res);
    if (post && p == "/v1/players") return players(req, res);
    if (post && p == "/v1/scores") return scores(req, res);
    if (post && p == "/v1/achievements") return achievements(req, res);
    if (post && p == "/v1/events") return events(req, res);
    if (get && p.rfind(kBoards, 0) == 0 && p.size() > std::strlen(kBoards) && p.find('/', std::strlen(kBoards)) == std::string::npos)
      return board(req, res);
    if (req.method == "OPTIONS" && p.rfind("/v1/", 0) == 0) {
      res.status = 204;
      return;
    }
    res.status = 404;
  };

  // CORS for the allowed origins, on every answer (preflights too); the rest get none.
  auto cors = [](const Request& req, Response& res) {
    const std::string origin = req.header("Origin");
    if (origin.empty()) return;
    for (const auto& o : cx->config.origins) {
      if (o != origin) continue;
      res.setHeader("Access-Control-Allow-Origin", origin);
      res.setHeader("Vary", "Origin");
      if (req.method == "OPTIONS") {
        res.setHeader("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
        res.setHeader("Access-Control-Allow-Headers", "Authorization, Content-Type");
        res.setHeader("Access-Control-Max-Age", "600");
      }
    }
  };

  // An answer with no body of its own (no route, too large, unreadable) in the API's error form.
  auto errorBody = [](Response& res) {
    if (res.status >= 400 && res.body.empty())
      refuse(res, res.status, codeOf(res.status), res.status == 404 ? "no such path in API v1" : res.status == 413 ? "the body is too large" : "the request was refused");
  };

  // One line a request: method, path without its query, status, milliseconds. Never a header
  // or the body (the token is in one, the player's data in the other).
  auto log = [](const Request& req, const Response& res, Clock::time_point start) {
    if (!logs(LogLevel::info)) return;
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    char line[160];
    std::snprintf(line, sizeof line, " %d %.1f ms", res.status, ms);
    logLine((req.method.empty() ? std::string("?") : req.method.substr(0, 16)) + " " + req.path.substr(0, 200) + line);
  };

  Routes routes;
  routes.handle = [=](const Request& req, Response& res) {
    const auto start = Clock::now();
    dispatch(req, res);
    errorBody(res);
    cors(req, res);
    log(req, res, start);
  };
  routes.refused = [=](const Request& req, Response& res) {
    errorBody(res);
    cors(req, res);
    log(req, res, Clock::now());
  };
  return routes;
}

}  // namespace pqs
