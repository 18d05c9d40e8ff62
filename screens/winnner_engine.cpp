/*
 * Drives the winner panel through the sound, event and navigation calls; both scene changes run
 * showLoading first, so the click and the cover come before the load is requested.
 */
#include "screens/winnner_engine.h"

#include "audio/sounds_engine.h"
#include "progress/player_settings.h"
#include "screens/navigation_engine.h"
#include "screens/show.h"
#include "services/event_manager.h"

void winnnerEngine::onCreate() {
  // Only ever hides: with motion allowed, the confetti keeps whatever active state it already had.
  if (progress::reducedMotion()) screens::setShown(confetti, false);
}

void winnnerEngine::onStart() {
  screens::setShown(panelLoading, false);
  eventManager::eventWinGame();
  playWinnerSound();
}

// The false has no effect: navigationEngine ignores the flag and opens the same store page either
// way.
void winnnerEngine::actionRate() { navigationEngine::actionRate(false); }

void winnnerEngine::actionPlayAgainNewGame() {
  showLoading();
  navigationEngine::actionStartNewGame();
}

void winnnerEngine::actionGoHome() {
  showLoading();
  navigationEngine::actionGoHome();
}

void winnnerEngine::playWinnerSound() {
  soundsEngine::Play(Sound::winner);
}

void winnnerEngine::showLoading() {
  soundsEngine::Play(Sound::menu);
  screens::setShown(panelLoading, true);
}

core::ClassInfo winnnerEngine::describe() {
  return core::describe<winnnerEngine>("winnnerEngine")
      .field("panelLoading", &winnnerEngine::panelLoading)
      .field("confetti", &winnnerEngine::confetti)
      .op("actionRate", &winnnerEngine::actionRate)
      .op("actionPlayAgainNewGame", &winnnerEngine::actionPlayAgainNewGame)
      .op("actionGoHome", &winnnerEngine::actionGoHome);
}
