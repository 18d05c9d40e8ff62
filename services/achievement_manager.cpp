/*
 * Turns a question number into at most one achievement report. A fixed table pairs numbers with
 * ids, getAchievement searches it, and ReportAchievement hands a found id to leaderboardManager,
 * which does the logging and the sign-in check. The same table is lent out read-only through
 * achievementMilestones.
 */
#include "services/achievement_manager.h"

#include <array>

#include "services/game_service_ids.h"
#include "services/leaderboard_manager.h"

namespace {

using services::AchievementMilestone;

// The size counts 1 row for question 1, 30 up to 300 and 14 from 350 to 1000. A row too many does
// not compile, but a missing one would leave a trailing entry with number 0 and a null id, so
// change the size together with the rows. Row order matters to users of the span, not to the
// lookup.
constexpr std::array<AchievementMilestone, 45> kMilestones{{
    {1, gameServiceIds::achievement_level_1},
    {10, gameServiceIds::achievement_level_10},
    {20, gameServiceIds::achievement_level_20},
    {30, gameServiceIds::achievement_level_30},
    {40, gameServiceIds::achievement_level_40},
    {50, gameServiceIds::achievement_level_50},
    {60, gameServiceIds::achievement_level_60},
    {70, gameServiceIds::achievement_level_70},
    {80, gameServiceIds::achievement_level_80},
    {90, gameServiceIds::achievement_level_90},
    {100, gameServiceIds::achievement_level_100},
    {110, gameServiceIds::achievement_level_110},
    {120, gameServiceIds::achievement_level_120},
    {130, gameServiceIds::achievement_level_130},
    {140, gameServiceIds::achievement_level_140},
    {150, gameServiceIds::achievement_level_150},
    {160, gameServiceIds::achievement_level_160},
    {170, gameServiceIds::achievement_level_170},
    {180, gameServiceIds::achievement_level_180},
    {190, gameServiceIds::achievement_level_190},
    {200, gameServiceIds::achievement_level_200},
    {210, gameServiceIds::achievement_level_210},
    {220, gameServiceIds::achievement_level_220},
    {230, gameServiceIds::achievement_level_230},
    {240, gameServiceIds::achievement_level_240},
    {250, gameServiceIds::achievement_level_250},
    {260, gameServiceIds::achievement_level_260},
    {270, gameServiceIds::achievement_level_270},
    {280, gameServiceIds::achievement_level_280},
    {290, gameServiceIds::achievement_level_290},
    {300, gameServiceIds::achievement_level_300},
    {350, gameServiceIds::achievement_level_350},
    {400, gameServiceIds::achievement_level_400},
    {450, gameServiceIds::achievement_level_450},
    {500, gameServiceIds::achievement_level_500},
    {550, gameServiceIds::achievement_level_550},
    {600, gameServiceIds::achievement_level_600},
    {650, gameServiceIds::achievement_level_650},
    {700, gameServiceIds::achievement_level_700},
    {750, gameServiceIds::achievement_level_750},
    {800, gameServiceIds::achievement_level_800},
    {850, gameServiceIds::achievement_level_850},
    {900, gameServiceIds::achievement_level_900},
    {950, gameServiceIds::achievement_level_950},
    {1000, gameServiceIds::achievement_level_1000},
}};

}  // namespace

// A view of the static table, not a copy; it stays valid for the whole run.
std::span<const services::AchievementMilestone> services::achievementMilestones() { return kMilestones; }

void achievementManager::ReportAchievement(std::int32_t rank) {
  const std::string id = getAchievement(rank);
  // Rank 20 goes on with achievement_level_20; rank 25 stops here, before leaderboardManager
  // writes its log line.
  if (id.empty()) return;
  leaderboardManager::ReportAchievement(id);
}

// Scans from the top and returns the first match, so a second row with the same number would never
// be reached.
std::string achievementManager::getAchievement(std::int32_t rank) {
  for (const AchievementMilestone& m : kMilestones)
    if (m.number == rank) return m.id;
  // Reached by numbers between milestones, such as 310, and by zero, negatives and anything above
  // 1000.
  return {};
}
