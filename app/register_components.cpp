/*
 * Gathers the component classes into one shared registry. Each class describes itself through a
 * static describe(), and a run of registerComponents adds those descriptions one after another. It
 * has to run before a component is looked up in the registry, and a new class joins with its
 * include and an add line.
 */
#include "app/register_components.h"

#include "audio/bg_sound.h"
#include "audio/hit_obj_sound.h"
#include "audio/obj_move_helper.h"
#include "audio/obj_picture.h"
#include "audio/obj_sound.h"
#include "audio/sounds_engine.h"
#include "core/reflect.h"
#include "localization/base_screen_lang.h"
#include "localization/language_manager.h"
#include "localization/service_texts.h"
#include "localization/screen_lang.h"
#include "progress/utility_engine.h"
#include "quiz/game_engine.h"
#include "screens/game_splash.h"
#include "screens/main_engine.h"
#include "screens/settings_engine.h"
#include "screens/winnner_engine.h"
#include "services/leaderboard_manager.h"

namespace app {

void registerComponents() {
  // Held by reference, so the additions land in the registry that core::components() hands out and
  // not in a local copy.
  auto& r = core::components();
  r.add(utilityEngine::describe());
  r.add(soundsEngine::describe());
  r.add(bgSound::describe());
  r.add(hitObjSound::describe());
  r.add(objSound::describe());
  r.add(objMoveHelper::describe());
  r.add(objPicture::describe());
  r.add(gameSplash::describe());
  r.add(gameEngine::describe());
  r.add(mainEngine::describe());
  r.add(settingsEngine::describe());
  r.add(winnnerEngine::describe());
  r.add(languageManager::describe());
  r.add(mainScreenLang::describe());
  r.add(gameScreenLang::describe());
  r.add(winnerScreenLang::describe());
  r.add(goScreenLang::describe());
  r.add(serviceScreenLang::describe());
  r.add(leaderboardManager::describe());
}

}  // namespace app
