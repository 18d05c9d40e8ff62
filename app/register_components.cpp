#include "app/register_components.h"

#include "audio/bg_sound.h"
#include "audio/sounds_engine.h"
#include "core/reflect.h"
#include "progress/utility_engine.h"
#include "quiz/game_engine.h"
#include "screens/game_splash.h"
#include "screens/navigation_links.h"
#include "services/leaderboard_manager.h"

namespace app {

void registerComponents() {
  auto& r = core::components();
  r.add(utilityEngine::describe());
  r.add(soundsEngine::describe());
  r.add(bgSound::describe());
  r.add(gameSplash::describe());
  r.add(gameEngine::describe());
  r.add(navigationLinks::describe());
  r.add(leaderboardManager::describe());
}

}  // namespace app
