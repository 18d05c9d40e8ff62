/*
 * Plays the menu click and then passes the press on to navigationEngine; the component keeps no
 * state.
 */
#include "screens/navigation_links.h"

#include "audio/sounds_engine.h"
#include "screens/navigation_engine.h"

namespace {
// Without a soundsEngine the click is skipped and the navigation still goes ahead.
void click() {
  if (auto* s = soundsEngine::Instance()) s->PlayMenuSound();
}
}  // namespace

// In these operations the click is started before the scene change or store link is requested.
void navigationLinks::actionGoHome() {
  click();
  navigationEngine::actionGoHome();
}
void navigationLinks::actionStartNewGame() {
  click();
  navigationEngine::actionStartNewGame();
}
void navigationLinks::actionRate() {
  click();
  navigationEngine::actionRate(false);
}
void navigationLinks::actionMoreGames() {
  click();
  navigationEngine::actionMoreGames();
}

core::ClassInfo navigationLinks::describe() {
  return core::describe<navigationLinks>("navigationLinks")
      .op("actionGoHome", &navigationLinks::actionGoHome)
      .op("actionStartNewGame", &navigationLinks::actionStartNewGame)
      .op("actionRate", &navigationLinks::actionRate)
      .op("actionMoreGames", &navigationLinks::actionMoreGames);
}
