#pragma once
// The game's client of the services server (the README's "Online services"). The game still
// reports through the local services and the local analytics (core::GameServices,
// core::Analytics): they keep every result and event in their files, as with no server, and this
// sends what the server has not acknowledged yet, one exchange at a time, on the main thread's
// frames. So a game that is killed or offline loses nothing: it is sent at the next chance.
//
// - The account: on first contact an anonymous player is made for the install id; its token is
//   kept in services.db with the server's address. A 401 makes a new account once; a second one
//   in a row stops this client for the session, the results waiting on the device.
// - Scores go up one question at a time from what the server has (as the game makes them),
//   at least kScoreSpacing apart, so a backlog from offline play reaches the server as play would.
// - Events go in batches (at most kBatch), each with its id, so a batch sent twice is counted once.
// - A failure (no answer, 5xx, 429) waits with Backoff before anything is sent again.
// - The leaderboard display, when it opens, asks the server for the world's board; until the
//   answer it says it is reaching the server, and when there is none it says it is offline.
//
// Trace ("online" kind): "account PLAYER", "score ID N best B", "achievement ID P", "events N
// accepted A duplicates D", "board RANK/PLAYERS", "failed WHAT (WHY), again in S s". Never the token.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/clock.h"
#include "platform/local/local_analytics.h"
#include "platform/local/local_game_services.h"
#include "platform/online/backoff.h"
#include "platform/online/http_transport.h"

namespace platform_online {

class OnlineServices {
 public:
  static constexpr core::Micros kScoreSpacing = 2'200'000;  // the server takes a new best 2 s apart
  static constexpr std::size_t kBatch = 100;
  static constexpr std::size_t kMaxBatchBytes = 200 * 1024;  // the server takes 256 KiB

  struct Settings {
    std::string server;         // "http://host:port", no trailing '/'
    std::string leaderboardId;  // the one the display shows
    int around = 2;             // the players shown each side of this one
  };

  // Hooks into `services` and `analytics` (their stored-result calls and the display's opening)
  // until it is destroyed. `unit` gives the backoff's jitter, uniform in [0, 1).
  OnlineServices(Settings settings, HttpTransport& transport, core::Clock& clock,
                 platform_local::LocalGameServices& services, platform_local::LocalAnalytics& analytics,
                 std::function<double()> unit = {});
  ~OnlineServices();
  OnlineServices(const OnlineServices&) = delete;
  OnlineServices& operator=(const OnlineServices&) = delete;

  // Main thread, every frame: starts the next exchange once one is due.
  void tick();
  // When tick() next has something to start; none while an exchange is out (its answer comes
  // through the main queue) or while nothing waits.
  std::optional<core::Micros> nextWake() const;

  bool busy() const { return busy_; }
  // Nothing out and nothing waiting to be sent (now or later).
  bool settled() const { return !busy_ && !work_; }
  // A second 401 in a row: this client has stopped for the session.
  bool stopped() const { return stopped_; }
  int failuresInARow() const { return backoff_.failures(); }

 private:
  enum class What { account, board, score, achievement, events };
  bool startNext(core::Micros now);
  void send(What what, std::string method, std::string path, std::string body,
            std::function<void(int status, const std::string& body)> onAnswer);
  void failed(What what, const std::string& why, int retryAfterSeconds);
  void refusedToken();
  void kick();
  void showWorld(platform_local::LocalGameServices::WorldBoard::State state);
  void readBoard(const std::string& body);

  Settings settings_;
  HttpTransport& transport_;
  core::Clock& clock_;
  platform_local::LocalGameServices& services_;
  platform_local::LocalAnalytics& analytics_;
  Backoff backoff_;
  Backoff scoreBackoff_;  // a score refused as too soon waits longer each time it is refused again
  platform_local::LocalGameServices::Account account_;
  bool busy_ = false;
  bool work_ = true;              // something may wait in the stores
  core::Micros backoffUntil_ = 0;  // after a failure: nothing is sent before
  core::Micros idleUntil_ = 0;     // only the next score waits, until then
  core::Micros scoresNotBefore_ = 0;
  bool boardWanted_ = false;
  bool renewed_ = false;      // a new account was made after a 401, and nothing has been taken since
  bool stopped_ = false;
  std::size_t batchLimit_ = kBatch;  // halved while the server refuses a batch as malformed
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace platform_online
