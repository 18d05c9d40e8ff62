#include "screens/navigation_engine.h"

#include "build_settings.h"
#include "core/platform.h"
#include "core/types.h"
#include "screens/store_link.h"

void navigationEngine::actionGoHome() { core::scenes().loadScene(scenes::menu); }
void navigationEngine::actionStartNewGame() { core::scenes().loadScene(scenes::game); }
void navigationEngine::actionPlayAgain() { core::scenes().loadScene(scenes::game); }

// `direct` changes nothing: every caller gets the same store page.
void navigationEngine::actionRate(bool /*direct*/) { screens::openStoreLink(rateLink()); }
void navigationEngine::actionMoreGames() { screens::openStoreLink(moreGamesLink()); }

// Built anew at each call, from the package identifier the platform reports now.
std::string navigationEngine::rateLink() { return "market://details?id=" + core::device().packageId(); }
std::string navigationEngine::moreGamesLink() {
  return std::string("market://search?q=pub:") + build_settings::publisher;
}
