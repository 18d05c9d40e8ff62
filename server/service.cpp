// Each route: limits, the token (when it needs one), the checked body, the store, the answer.
#include "server/service.h"

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <chrono>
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
  Context(const Config& c, Pool& p, RateLimiter& l, int readThreads, int readBatch)
      : config(c), pool(p), limiter(l), workers(static_cast<std::size_t>(c.threads)), boards(p, readThreads, readBatch) {}
  const Config& config;
  Pool& pool;
  RateLimiter& limiter;
  boost::asio::thread_pool workers;  // the routes that wait on the database, one request a thread
  BoardReads boards;                 // leaderboard reads, in batches on threads of their own
};

// The answer to a fault of the database (503) or of anything else (500).
void fault(std::exception_ptr e, Response& res) {
  try {
    std::rethrow_exception(e);
  } catch (const DatabaseDown& d) {
    if (logs(LogLevel::info)) logLine("database unreachable: " + std::string(d.what()));
    refuse(res, 503, "unavailable", "the database does not answer; try again later");
  } catch (const std::exception& x) {
    logLine("fault: " + std::string(x.what()));
    refuse(res, 500, "internal", "the server failed; try again later");
  }
}

// The address's limit: false with the refusal written (429).
bool addressAllowed(Context& cx, const Request& req, Response& res) {
  if (int wait = cx.limiter.check("a:" + addressOf(req, cx.config), cx.config.ratePerAddress)) {
    res.setHeader("Retry-After", std::to_string(wait));
    refuse(res, 429, "rate_limited", "too many requests from this address; try again later");
    return false;
  }
  return true;
}

// Runs a route: the address's limit, then `body`; maps faults to 503 and 500.
template <typename F>
Handler route(Context& cx, F body) {
  return [&cx, body](const Request& req, Response& res) {
    if (!addressAllowed(cx, req, res)) return;
    try {
      body(req, res);
    } catch (...) {
      fault(std::current_exception(), res);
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


json number(double v) {
  if (v == static_cast<double>(static_cast<long long>(v))) return static_cast<long long>(v);
  return v;
}

// A leaderboard read's checks: the read to make, or nothing with the refusal written.
std::optional<BoardQuery> boardQuery(Context& cx, const Request& req, Response& res) {
  if (!addressAllowed(cx, req, res)) return std::nullopt;
  const std::string board = req.path.substr(std::strlen(kBoards));
  if (!validId(board)) {
    refuse(res, 400, "malformed", "a leaderboard id is 1-64 characters of A-Z a-z 0-9 . _ -");
    return std::nullopt;
  }
  const auto around = parseAround(req.hasParam("around") ? req.param("around") : "");
  if (!around) {
    refuse(res, 400, "malformed", "around must be a whole number from 0 to 10");
    return std::nullopt;
  }
  std::optional<std::string> hash;
  if (req.hasHeader("Authorization")) {  // without a token: the top alone
    hash = tokenOf(cx, req, res);
    if (!hash) return std::nullopt;
  }
  return BoardQuery{board, hash, *around};
}

// Written out by hand, in the order the JSON library would give (keys sorted): the answer most
// asked for, and building it as a document cost more than the rest of the route.
void appendEntry(std::string& out, const RankedEntry& e) {
  out += "{\"player\":\"p-";
  out += std::to_string(e.player);
  out += "\",\"rank\":";
  out += std::to_string(e.rank);
  out += ",\"score\":";
  out += std::to_string(e.score);
  out += '}';
}
void appendEntries(std::string& out, const std::vector<RankedEntry>& list) {
  out += '[';
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) out += ',';
    appendEntry(out, list[i]);
  }
  out += ']';
}

void boardAnswer(const std::optional<Board>& read, std::exception_ptr error, Response& res) {
  if (error) return fault(error, res);
  if (!read) return unknownToken(res);
  const Board& b = *read;
  std::string out;
  out.reserve(64 + 48 * (b.top.size() + b.around.size() + 1));
  out += "{\"around\":";
  appendEntries(out, b.around);
  out += ",\"me\":";
  if (b.me) appendEntry(out, *b.me);
  else out += "null";
  out += ",\"players\":";
  out += std::to_string(b.players);
  out += ",\"top\":";
  appendEntries(out, b.top);
  out += '}';
  res.status = 200;
  res.setContent(std::move(out), "application/json");
}

bool isBoardPath(const std::string& p) {
  const std::size_t n = std::strlen(kBoards);
  return p.rfind(kBoards, 0) == 0 && p.size() > n && p.find('/', n) == std::string::npos;
}

}  // namespace

Routes makeRoutes(const Config& config, Pool& pool, RateLimiter& limiter) {
  static Context* cx = nullptr;
  delete cx;
  // Half the connections read leaderboards, up to 64 reads a statement (measured: bench/README.md).
  cx = new Context(config, pool, limiter, std::max(1, config.poolSize / 2), 64);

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

  // The blocking route of a method and path; none for the leaderboard's (answered apart) and a
  // path of no route.
  auto pick = [=](const Request& req) -> Handler {
    const std::string& p = req.path;
    const bool get = req.method == "GET", post = req.method == "POST";
    if (get && p == "/v1/health") return health;
    if (post && p == "/v1/players") return players;
    if (post && p == "/v1/scores") return scores;
    if (post && p == "/v1/achievements") return achievements;
    if (post && p == "/v1/events") return events;
    return nullptr;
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
  routes.handle = [=](Request request, Respond respond) {
    const auto start = Clock::now();
    auto req = std::make_shared<const Request>(std::move(request));
    auto finish = [=, respond = std::move(respond)](Response res) {
      errorBody(res);
      cors(*req, res);
      log(*req, res, start);
      respond(std::move(res));
    };
    if (req->method == "GET" && isBoardPath(req->path)) {
      Response res;
      auto query = boardQuery(*cx, *req, res);
      if (!query) return finish(std::move(res));
      cx->boards.read(std::move(*query), [finish](std::optional<Board> read, std::exception_ptr error) {
        Response res;
        boardAnswer(read, error, res);
        finish(std::move(res));
      });
      return;
    }
    if (Handler h = pick(*req)) {
      boost::asio::post(cx->workers, [h, req, finish] {
        Response res;
        h(*req, res);
        finish(std::move(res));
      });
      return;
    }
    // A preflight of any path under /v1/ is 204; a path of no route 404.
    Response res;
    res.status = req->method == "OPTIONS" && req->path.rfind("/v1/", 0) == 0 ? 204 : 404;
    finish(std::move(res));
  };
  routes.refused = [=](const Request& req, Response& res) {
    errorBody(res);
    cors(req, res);
    log(req, res, Clock::now());
  };
  return routes;
}

}  // namespace pqs
