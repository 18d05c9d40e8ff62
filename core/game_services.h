#pragma once
// The game-services client: sign-in, one leaderboard, achievements. Failures are thrown as
// exceptions; completions report success once each and arrive on the main thread.
#include <cstdint>
#include <functional>
#include <string>

namespace core {

struct GameServicesConfig {};  // no option set: the client's defaults

class GameServices {
 public:
  virtual ~GameServices() = default;
  virtual void initialize(const GameServicesConfig&) = 0;
  virtual void activate() = 0;
  virtual void authenticate(std::function<void(bool success)> done) = 0;
  virtual void reportScore(std::int64_t score, const std::string& leaderboardId,
                           std::function<void(bool success)> done) = 0;
  virtual void reportProgress(const std::string& achievementId, double percent,
                              std::function<void(bool success)> done) = 0;
  virtual void showLeaderboardUI() = 0;
};

}  // namespace core
