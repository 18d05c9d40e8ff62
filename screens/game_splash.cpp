/*
 * Counts the launch and applies the sound choices first, then leaves the rest to the coroutine
 * splashs, whose last step is to load the menu.
 */
#include "screens/game_splash.h"

#include "core/platform.h"
#include "core/types.h"
#include "progress/player_settings.h"
#include "progress/utility_engine.h"

void gameSplash::onStart() {
  utilityEngine::splashStartGame();
  progress::applySoundChoices();  // the player's music choice holds from the music's first note
  startSequence(splashs());
}

core::Sequence gameSplash::splashs() {
  co_await core::wait(2.0);
  // A scene without bgSound still goes on to the menu.
  if (bgSound) bgSound->setActive(true);
  core::scenes().loadScene(scenes::menu);
}

core::ClassInfo gameSplash::describe() {
  return core::describe<gameSplash>("gameSplash").field("bgSound", &gameSplash::bgSound);
}
