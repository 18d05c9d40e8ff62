/*
 * Carries what the local stores hold to the server, one exchange at a time. tick() checks the
 * flags and the two wait times, startNext() picks an exchange by priority, and send() marks the
 * client busy until the answer returns through the main queue. The answer handler in send() deals
 * with failures and a refused token first; other statuses go to the handler given by startNext().
 * Those handlers acknowledge or mark what was taken, and the next tick() reads the stores afresh,
 * so no list of pending work is kept here.
 */
#include "platform/online/online_services.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <random>

#include "core/trace.h"

namespace platform_online {
namespace {

using json = nlohmann::json;
using World = platform_local::LocalGameServices::WorldBoard;

// The engine is held by a shared pointer so that copies of the returned function draw from one
// sequence and the const lambda can still advance it.
std::function<double()> defaultUnit() {
  auto engine = std::make_shared<std::mt19937_64>(std::random_device{}());
  return [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
}

// The names must stay in the order of the enum What, since failed() passes its value as the index.
const char* whatName(int what) {
  static const char* names[] = {"account", "board", "score", "achievement", "events"};
  return names[what];
}

// The body of a JSON answer, or a null one when it is not JSON.
json parsed(const std::string& body) { return json::parse(body, nullptr, false); }

// With the replace handler, text that is not valid UTF-8 is written with replacement characters;
// the default handler would throw.
std::string dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// Rank and score must both be integers or the entry is dropped. A missing player leaves the name
// empty, which readBoard() fills in for this game's own entry.
std::optional<platform_local::LocalGameServices::WorldEntry> entryOf(const json& j) {
  if (!j.is_object() || !j.contains("rank") || !j["rank"].is_number_integer() || !j.contains("score") ||
      !j["score"].is_number_integer())
    return std::nullopt;
  platform_local::LocalGameServices::WorldEntry e;
  e.rank = j["rank"].get<std::int64_t>();
  e.score = j["score"].get<std::int64_t>();
  if (j.contains("player") && j["player"].is_string()) e.player = j["player"].get<std::string>();
  return e;
}

}  // namespace

OnlineServices::OnlineServices(Settings settings, HttpTransport& transport, core::Clock& clock,
                               platform_local::LocalGameServices& services, platform_local::LocalAnalytics& analytics,
                               std::function<double()> unit)
    : settings_(std::move(settings)),
      transport_(transport),
      clock_(clock),
      services_(services),
      analytics_(analytics),
      backoff_(unit ? unit : defaultUnit()),
      scoreBackoff_(unit ? unit : defaultUnit()),
      account_(services.account()) {
  while (!settings_.server.empty() && settings_.server.back() == '/') settings_.server.pop_back();
  // An account made on another server is nobody there.
  if (account_.server != settings_.server) account_ = {};
  // The hooks only set flags and the board's state. Sending waits for tick(), so storing a result
  // never starts an exchange from within the store's own call.
  services_.setOnResultStored([this] { kick(); });
  analytics_.setOnRecorded([this] { kick(); });
  services_.setOnDisplayOpened([this] {
    boardWanted_ = true;
    if (stopped_) {
      showWorld(World::State::offline);
      return;
    }
    // A board already fetched stays on view as online while a newer one is asked for.
    if (services_.worldBoard().state != World::State::online) showWorld(World::State::loading);
    // Someone is looking: try now, whatever the backoff said.
    kick();
    // kick() leaves the failure wait alone, so it is cleared here. The count of failures stays,
    // and another failure goes on from it.
    backoffUntil_ = 0;
  });
  showWorld(World::State::loading);
}

// The hooks capture this object, so they must be removed before it goes. An answer still on its
// way is dropped by the expired alive_.
OnlineServices::~OnlineServices() {
  services_.setOnResultStored(nullptr);
  services_.setOnDisplayOpened(nullptr);
  analytics_.setOnRecorded(nullptr);
}

// Something new may be sendable now, whatever the scores wait for (not a failure's wait).
void OnlineServices::kick() {
  work_ = true;
  idleUntil_ = 0;
}

// Changes only the state on a copy of the current board, so rows fetched earlier are kept.
void OnlineServices::showWorld(World::State state) {
  World board = services_.worldBoard();
  board.state = state;
  services_.setWorldBoard(std::move(board));
}

// Mirrors the checks in tick(). Both waits must have passed, hence the later one; a time already
// past means an exchange can start now.
std::optional<core::Micros> OnlineServices::nextWake() const {
  if (busy_ || stopped_ || !work_) return std::nullopt;
  return std::max(backoffUntil_, idleUntil_);
}

void OnlineServices::tick() {
  if (busy_ || stopped_ || !work_) return;
  const core::Micros now = clock_.now();
  if (now < backoffUntil_ || now < idleUntil_) return;
  // work_ is cleared only when nothing waits at all. From then on tick() returns early until
  // kick() sets it again.
  if (!startNext(now)) work_ = false;
}

// The next exchange, most wanted first: an account, the board someone looks at, then what waits
// in the stores. False when nothing waits.
bool OnlineServices::startNext(core::Micros now) {
  // Every other exchange carries the account's token, so nothing else can go before there is one.
  if (account_.token.empty()) {
    send(What::account, "POST", "/v1/players", dump(json{{"install", analytics_.installId()}}),
         [this](int status, const std::string& body) {
           const json j = parsed(body);
           // A 401 arrives here as well, because send() treats it as a refused token only for
           // requests that carry one.
           if (status != 201 && status != 200) {
             stopped_ = true;  // the server will not have this install: nothing to try again
             core::logError("services: the server refused a player for this install (" + std::to_string(status) +
                            "); results stay on this device");
             showWorld(World::State::offline);
             return;
           }
           if (!j.is_object() || !j.contains("token") || !j["token"].is_string() || !j.contains("player") ||
               !j["player"].is_string())
             return failed(What::account, "an answer without a player", -1);
           platform_local::LocalGameServices::Account a{settings_.server, j["player"].get<std::string>(),
                                                         j["token"].get<std::string>()};
           // The account is stored before it is used. If that fails, account_ stays empty and the
           // request is made again after the wait.
           if (!services_.setAccount(a)) return failed(What::account, "cannot keep the account", -1);
           account_ = a;
           core::trace("online", "account " + a.player);
           core::logInfo("services: playing on " + settings_.server + " as " + a.player);
         });
    return true;
  }
  if (boardWanted_) {
    // Cleared before sending, so a display opened during the exchange asks again. If the display
    // has closed meanwhile, the wish is dropped and the stores get their turn.
    boardWanted_ = false;
    if (services_.leaderboardOpen()) {
      send(What::board, "GET", "/v1/leaderboards/" + settings_.leaderboardId + "?around=" + std::to_string(settings_.around),
           {}, [this](int status, const std::string& body) {
             if (status != 200) {
               showWorld(World::State::offline);
               return;
             }
             readBoard(body);
           });
      return true;
    }
  }
  bool scoresWait = false;
  const auto scores = services_.pendingScores();
  if (!scores.empty()) {
    if (now >= scoresNotBefore_) {
      const auto& p = scores.front();
      // With 3 acknowledged this sends 4, however high the waiting result is.
      const std::int64_t next = static_cast<std::int64_t>(p.acknowledged) + 1;  // one question at a time
      const std::string id = p.id;
      send(What::score, "POST", "/v1/scores", dump(json{{"leaderboard", id}, {"score", next}}),
           [this, id, next](int status, const std::string& body) {
             const json j = parsed(body);
             if (status == 422) {  // too soon after the last one for the server: later
               // The first refusal draws 0.75 to 1.25 s, so the 2.2 s spacing decides; the third
               // draws 3 to 5 s and exceeds it. Only scores are held back: backoffUntil_ is
               // untouched, so achievements and events still go.
               scoresNotBefore_ = clock_.now() + std::max(kScoreSpacing, scoreBackoff_.failed());
               return;
             }
             if (status != 200 || !j.is_object() || !j.contains("best") || !j["best"].is_number_integer()) {
               if (status >= 400 && status < 500) {  // this result is not the server's: kept here only
                 core::logError("services: the server refused the score " + std::to_string(next) + " of " + id + " (" +
                                std::to_string(status) + ")");
                 // Acknowledged although refused, or the same score would be chosen again on the
                 // next pass.
                 services_.acknowledgeScore(id, next);
                 return;
               }
               return failed(What::score, "an answer without a best", -1);
             }
             // Never below what was just sent, so each answer moves forward. If 4 was sent and the
             // server already has 9, the next to go is 10.
             const std::int64_t best = std::max(j["best"].get<std::int64_t>(), next);
             services_.acknowledgeScore(id, best);
             scoreBackoff_.succeeded();
             // An answer that was not accepted starts no new spacing, so catching up with a higher
             // best on the server costs no wait.
             if (j.value("accepted", false)) scoresNotBefore_ = clock_.now() + kScoreSpacing;
             core::trace("online", "score " + id + " " + std::to_string(next) + " best " + std::to_string(best));
             if (services_.leaderboardOpen()) boardWanted_ = true;  // the rank has moved
           });
      return true;
    }
    scoresWait = true;
  }
  const auto achievements = services_.pendingAchievements();
  if (!achievements.empty()) {
    const auto& p = achievements.front();
    const std::string id = p.id;
    const double kept = p.value, percent = std::min(100.0, p.value);
    send(What::achievement, "POST", "/v1/achievements", dump(json{{"achievement", id}, {"percent", percent}}),
         [this, id, kept, percent](int status, const std::string& body) {
           const json j = parsed(body);
           if (status >= 400 && status < 500) {
             core::logError("services: the server refused the achievement " + id + " (" + std::to_string(status) + ")");
             // The front entry is always the one sent, so a refused one left pending would hold up
             // the others and the events.
             services_.acknowledgeAchievement(id, kept);
             return;
           }
           if (status != 200 || !j.is_object() || !j.contains("percent") || !j["percent"].is_number())
             return failed(What::achievement, "an answer without a percent", -1);
           // A value kept here above 100 is the server's 100.
           const double stored = std::max(j["percent"].get<double>(), percent);
           // With 130 kept, 100 is sent and the answer 100 acknowledges 130. With 40 kept and 60
           // on the server, 60 is acknowledged.
           services_.acknowledgeAchievement(id, stored >= 100.0 ? std::max(kept, stored) : stored);
           core::trace("online", "achievement " + id + " " + dump(json(stored)));
         });
    return true;
  }
  const auto events = analytics_.unsent(batchLimit_);
  if (!events.empty()) {
    json list = json::array();
    std::vector<std::int64_t> rows;
    std::size_t bytes = 0;
    for (const auto& e : events) {
      // Parameters that are empty, unreadable or not an object become an empty object, so the
      // event itself still goes.
      json params = e.params.empty() ? json::object() : parsed(e.params);
      if (!params.is_object()) params = json::object();
      // The server keeps an event's name, time and parameters: which version and pack sent it
      // go with the parameters (the install is the account's).
      if (!e.version.empty() && !params.contains("version")) params["version"] = e.version;
      if (!e.pack.empty() && !params.contains("pack")) params["pack"] = e.pack;
      json one{{"id", analytics_.installId() + "-" + std::to_string(e.row)}, {"name", e.name}, {"time", e.time},
               {"params", params}};
      // The extra byte is the comma between events.
      const std::size_t size = dump(one).size() + 1;
      // The first event is taken whatever its size; otherwise one above the limit would leave an
      // empty batch.
      if (!rows.empty() && bytes + size > kMaxBatchBytes) break;
      bytes += size;
      list.push_back(std::move(one));
      rows.push_back(e.row);
    }
    send(What::events, "POST", "/v1/events", dump(json{{"events", list}}), [this, rows](int status, const std::string& body) {
      const json j = parsed(body);
      if (status == 400 || status == 413 || status == 422) {
        if (rows.size() > 1) {  // one of them is wrong for the server: smaller batches find it
          // Halves the count actually sent, which the byte limit may have kept below batchLimit_:
          // 30 events refused under a limit of 100 give 15. No row is marked, so the same events
          // are read again.
          batchLimit_ = std::max<std::size_t>(1, rows.size() / 2);
          return;
        }
        core::logError("services: the server refused an event (" + std::to_string(status) + "); it is kept on this device only");
        analytics_.markSent(rows, /*refused=*/true);
        return;
      }
      if (status != 200 || !j.is_object()) return failed(What::events, "an answer that is not JSON", -1);
      analytics_.markSent(rows, /*refused=*/false);
      // Only a full batch shows that the limit can grow. From 1 it doubles up to 64, then stops at
      // 100.
      if (rows.size() == batchLimit_) batchLimit_ = std::min(kBatch, batchLimit_ * 2);
      core::trace("online", "events " + std::to_string(rows.size()) + " accepted " + dump(j.value("accepted", json())) +
                                " duplicates " + dump(j.value("duplicates", json())));
    });
    return true;
  }
  if (scoresWait) {  // only the next score waits: nothing to look at before its time
    // Returning true keeps work_ set, so nextWake() can give this time. A kick() clears idleUntil_
    // and lets new events go earlier, while scoresNotBefore_ still holds the score.
    idleUntil_ = scoresNotBefore_;
    return true;
  }
  return false;
}

void OnlineServices::send(What what, std::string method, std::string path, std::string body,
                          std::function<void(int status, const std::string& body)> onAnswer) {
  busy_ = true;
  const bool authed = what != What::account;
  HttpRequest request{std::move(method), settings_.server + path, std::move(body), authed ? account_.token : std::string()};
  transport_.send(std::move(request), [this, alive = std::weak_ptr<int>(alive_), what, authed,
                                       onAnswer = std::move(onAnswer)](HttpResponse r) {
    if (alive.expired()) return;  // the client went away before the answer came
    busy_ = false;
    // These resets must precede the branches below, since failed() then writes its own wait into
    // backoffUntil_.
    work_ = true;
    idleUntil_ = 0;
    backoffUntil_ = 0;
    if (r.status == 0) return failed(what, r.error, -1);
    if (r.status >= 500 || r.status == 429 || r.status == 408)
      return failed(what, "HTTP " + std::to_string(r.status), r.status == 429 ? r.retryAfterSeconds : -1);
    if (r.status == 401 && authed) return refusedToken();
    // Any other status, even a refusal, shows a server that answers and ends the run of failures.
    backoff_.succeeded();
    // Making the account does not clear the flag; only a request accepted with its token does.
    // Otherwise a server refusing every token would be asked for new accounts endlessly.
    if (authed && r.status < 300) renewed_ = false;
    onAnswer(r.status, r.body);
  });
}

void OnlineServices::failed(What what, const std::string& why, int retryAfterSeconds) {
  core::Micros wait = backoff_.failed();
  // The longer wait wins: a first failure with a Retry-After of 30 waits 30 s, not about 1 s.
  if (retryAfterSeconds > 0) wait = std::max<core::Micros>(wait, core::secondsToMicros(retryAfterSeconds));
  backoffUntil_ = clock_.now() + wait;
  work_ = true;
  if (what == What::board || what == What::account || services_.leaderboardOpen()) showWorld(World::State::offline);
  // Someone looking at the display gets it again once the server answers.
  if (services_.leaderboardOpen()) boardWanted_ = true;
  // The wait is traced to a tenth of a second: 1,234,567 microseconds become 12 tenths, written as
  // 1.2.
  core::trace("online", std::string("failed ") + whatName(static_cast<int>(what)) + " (" + why + "), again in " +
                            dump(json(std::round(static_cast<double>(wait) / 1e5) / 10)) + " s");
}

// The server no longer knows the token (its database was reset, or the account was removed):
// a new account, once. Everything kept here is sent to it again.
void OnlineServices::refusedToken() {
  if (renewed_) {
    stopped_ = true;
    core::logError("services: the server refuses this game's new account too; results stay on this device");
    showWorld(World::State::offline);
    return;
  }
  renewed_ = true;
  core::logWarning("services: the server no longer knows this game's account; making a new one");
  // The empty token makes the next startNext() ask for an account before anything else.
  account_ = {};
  scoresNotBefore_ = 0;
  if (services_.leaderboardOpen()) boardWanted_ = true;
}

// Without a "top" list the answer counts as offline. Otherwise a new board replaces the old one
// whole, skipping entries that cannot be read and leaving absent parts at their defaults.
void OnlineServices::readBoard(const std::string& body) {
  const json j = parsed(body);
  if (!j.is_object() || !j.contains("top") || !j["top"].is_array()) return showWorld(World::State::offline);
  World board;
  board.state = World::State::online;
  for (const auto& e : j["top"])
    if (auto entry = entryOf(e); entry && board.top.size() < 10) board.top.push_back(*entry);
  if (j.contains("around") && j["around"].is_array())
    for (const auto& e : j["around"])
      if (auto entry = entryOf(e); entry && board.around.size() < 21) board.around.push_back(*entry);
  if (j.contains("me")) board.me = entryOf(j["me"]);
  if (board.me && board.me->player.empty()) board.me->player = account_.player;
  if (j.contains("players") && j["players"].is_number_integer()) board.players = j["players"].get<std::int64_t>();
  core::trace("online", "board " + (board.me ? std::to_string(board.me->rank) : std::string("-")) + "/" +
                            std::to_string(board.players));
  services_.setWorldBoard(std::move(board));
}

}  // namespace platform_online
