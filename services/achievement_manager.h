#pragma once
// achievementManager: maps a question number to the achievement of that milestone, if it has
// one, and reports it through leaderboardManager.
#include <cstdint>
#include <span>
#include <string>

namespace services {

struct AchievementMilestone {
  std::int32_t number;  // the question number that unlocks it
  const char* id;
};

// The 45 milestone achievements in question order (1; 10 to 300 in steps of 10; 350 to 1000 in
// steps of 50), for screens that list them.
std::span<const AchievementMilestone> achievementMilestones();

}  // namespace services

class achievementManager {
 public:
  // `rank` is the 1-based question number just answered correctly. Milestones (1; 10 to 300 in
  // steps of 10; 350 to 1000 in steps of 50) report their achievement; any other number does
  // nothing at all, not even a log line.
  static void ReportAchievement(std::int32_t rank);

 private:
  achievementManager() = default;

  // The achievement id of milestone `rank` by exact match; empty for every other number.
  static std::string getAchievement(std::int32_t rank);

  friend struct achievementManagerTestAccess;
};
