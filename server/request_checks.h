// Every request body of API v1 read into a typed value, or refused with the reason: sizes, JSON
// depth, types and ranges are checked here, before anything reaches the database.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pqs {

inline constexpr std::size_t kMaxBody = 64 * 1024;
inline constexpr std::size_t kMaxEventsBody = 256 * 1024;
inline constexpr int kMaxDepth = 8;
inline constexpr int kMaxEvents = 500;
inline constexpr int kMaxParams = 32;
inline constexpr std::size_t kMaxParamValue = 256;

// A refusal: the HTTP status (400 or 413) and the words of the error body.
struct Refusal {
  int status;
  std::string message;
};

struct NewPlayer {
  std::string install;
};
struct ScoreReport {
  std::string leaderboard;
  long score;
};
struct AchievementReport {
  std::string achievement;
  double percent;
};
struct Event {
  std::string id, name, time;
  std::string params;  // a JSON object of scalars, re-serialised from what was checked
};
struct EventBatch {
  std::vector<Event> events;
};

template <typename T>
using Checked = std::variant<T, Refusal>;

Checked<NewPlayer> checkNewPlayer(std::string_view body);
Checked<ScoreReport> checkScore(std::string_view body);
Checked<AchievementReport> checkAchievement(std::string_view body);
Checked<EventBatch> checkEvents(std::string_view body);

// A leaderboard or achievement id: 1-64 of [A-Za-z0-9._-].
bool validId(std::string_view id);
// The `around` query value: a whole number 0..10; empty means the default, 2.
std::optional<int> parseAround(std::string_view text);
// "YYYY-MM-DDTHH:MM:SS[.fraction]Z" naming a real moment (years 2000-2199).
bool validUtcTime(std::string_view text);

}  // namespace pqs
