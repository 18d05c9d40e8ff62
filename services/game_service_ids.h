/*
 * Gives the build's game-service ids compile-time names that the rest of the game can use without
 * reaching into build_settings. The achievement ids are paired with their question numbers in the
 * table of achievement_manager.cpp, which is where a number is turned into an id. Nothing here
 * runs or holds changing state: each name is a constant pointer to text fixed when the game is
 * built.
 */
#pragma once
// gameServiceIds: the ids the game-services console issued for this app, one per milestone
// achievement (achievement_level_N for question number N) and one for the leaderboard. The
// values are build settings from assets/config/services.json.
#include "build_settings.h"

// Used through its static constants, so no object is needed. Being constexpr, they can initialise
// the constexpr milestone table, and static constexpr members are implicitly inline, so several
// sources can include this header without a separate definition elsewhere.
class gameServiceIds {
 public:
  // The one milestone outside the regular steps. The number in a name is not read by any code: the
  // table row supplies it, so a new constant has no effect on reporting until a row is added there
  // and the array size raised.
  static constexpr const char* achievement_level_1 = build_settings::game_services::achievement_level_1;
  // Start of the steps of 10, which give 30 constants up to achievement_level_300.
  static constexpr const char* achievement_level_10 = build_settings::game_services::achievement_level_10;
  static constexpr const char* achievement_level_20 = build_settings::game_services::achievement_level_20;
  static constexpr const char* achievement_level_30 = build_settings::game_services::achievement_level_30;
  static constexpr const char* achievement_level_40 = build_settings::game_services::achievement_level_40;
  static constexpr const char* achievement_level_50 = build_settings::game_services::achievement_level_50;
  static constexpr const char* achievement_level_60 = build_settings::game_services::achievement_level_60;
  static constexpr const char* achievement_level_70 = build_settings::game_services::achievement_level_70;
  static constexpr const char* achievement_level_80 = build_settings::game_services::achievement_level_80;
  static constexpr const char* achievement_level_90 = build_settings::game_services::achievement_level_90;
  // Matching is exact: question 100 leads to this id, while 99 and 101 lead to none.
  static constexpr const char* achievement_level_100 = build_settings::game_services::achievement_level_100;
  static constexpr const char* achievement_level_110 = build_settings::game_services::achievement_level_110;
  static constexpr const char* achievement_level_120 = build_settings::game_services::achievement_level_120;
  static constexpr const char* achievement_level_130 = build_settings::game_services::achievement_level_130;
  static constexpr const char* achievement_level_140 = build_settings::game_services::achievement_level_140;
  static constexpr const char* achievement_level_150 = build_settings::game_services::achievement_level_150;
  static constexpr const char* achievement_level_160 = build_settings::game_services::achievement_level_160;
  static constexpr const char* achievement_level_170 = build_settings::game_services::achievement_level_170;
  static constexpr const char* achievement_level_180 = build_settings::game_services::achievement_level_180;
  static constexpr const char* achievement_level_190 = build_settings::game_services::achievement_level_190;
  static constexpr const char* achievement_level_200 = build_settings::game_services::achievement_level_200;
  static constexpr const char* achievement_level_210 = build_settings::game_services::achievement_level_210;
  static constexpr const char* achievement_level_220 = build_settings::game_services::achievement_level_220;
  static constexpr const char* achievement_level_230 = build_settings::game_services::achievement_level_230;
  static constexpr const char* achievement_level_240 = build_settings::game_services::achievement_level_240;
  static constexpr const char* achievement_level_250 = build_settings::game_services::achievement_level_250;
  static constexpr const char* achievement_level_260 = build_settings::game_services::achievement_level_260;
  static constexpr const char* achievement_level_270 = build_settings::game_services::achievement_level_270;
  static constexpr const char* achievement_level_280 = build_settings::game_services::achievement_level_280;
  static constexpr const char* achievement_level_290 = build_settings::game_services::achievement_level_290;
  // Last of the steps of 10. Questions 310, 320, 330 and 340 have no constant and no table row, so
  // answering them reports nothing.
  static constexpr const char* achievement_level_300 = build_settings::game_services::achievement_level_300;
  // From here the steps are 50, giving 14 constants up to 1000. With the 30 before them and the
  // one for question 1 they make the 45 rows of the table.
  static constexpr const char* achievement_level_350 = build_settings::game_services::achievement_level_350;
  static constexpr const char* achievement_level_400 = build_settings::game_services::achievement_level_400;
  static constexpr const char* achievement_level_450 = build_settings::game_services::achievement_level_450;
  static constexpr const char* achievement_level_500 = build_settings::game_services::achievement_level_500;
  static constexpr const char* achievement_level_550 = build_settings::game_services::achievement_level_550;
  static constexpr const char* achievement_level_600 = build_settings::game_services::achievement_level_600;
  static constexpr const char* achievement_level_650 = build_settings::game_services::achievement_level_650;
  static constexpr const char* achievement_level_700 = build_settings::game_services::achievement_level_700;
  static constexpr const char* achievement_level_750 = build_settings::game_services::achievement_level_750;
  static constexpr const char* achievement_level_800 = build_settings::game_services::achievement_level_800;
  static constexpr const char* achievement_level_850 = build_settings::game_services::achievement_level_850;
  static constexpr const char* achievement_level_900 = build_settings::game_services::achievement_level_900;
  static constexpr const char* achievement_level_950 = build_settings::game_services::achievement_level_950;
  // The highest milestone; no later question number has an achievement.
  static constexpr const char* achievement_level_1000 = build_settings::game_services::achievement_level_1000;
  // Names a leaderboard, not an achievement, so it has no row in the milestone table and
  // achievementMilestones does not list it. An id of this kind belongs in the leaderboardID
  // argument of leaderboardManager::ReportScore, not in ReportAchievement.
  static constexpr const char* leaderboard_leaderboard = build_settings::game_services::leaderboard_leaderboard;
};
