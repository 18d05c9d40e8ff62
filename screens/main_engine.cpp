/*
 * Brings the menu into its stored state in onStart and then answers its buttons. The setup reuses
 * the button operations where it can: decideSoundBtn calls the same two methods as the sound
 * buttons. Operations that leave the menu go to navigationEngine, and the rate answers also report
 * to eventManager. The `paused` flag follows the loading cover: hideLoadingPanel clears it during
 * setup and showLoadingPanel sets it on the start press.
 */
#include "screens/main_engine.h"

#include <algorithm>
#include <string>

#include "audio/sounds_engine.h"
#include "core/platform.h"
#include "localization/language_manager.h"
#include "progress/player_settings.h"
#include "progress/utility_engine.h"
#include "screens/navigation_engine.h"
#include "screens/show.h"
#include "services/ad_manager.h"
#include "services/event_manager.h"
#include "services/leaderboard_manager.h"

using screens::setShown;

// The callback kept in onStart captures `this`, so it has to be withdrawn here or a later language
// refresh would call into a destroyed object.
mainEngine::~mainEngine() { localization::forgetForRefresh(this); }

void mainEngine::onStart() {
  // "1.3" shows as "1.3v": the letter comes last.
  if (textVersion) textVersion->setText(core::device().appVersion() + "v");
  // Must come before decideRate, which may show the panel again.
  setShown(panelRate, false);
  hideLoadingPanel();
  progress::applySoundChoices();
  decideSoundBtn();
  showProgress();
  localization::keepForRefresh(this, [this] { showProgress(); });
  decideRate();
  adManager::RequestBanner(core::ads::Position::bottom);
}

void mainEngine::actionStartGame() {
  if (paused) return;
  showLoadingPanel();
  // Takes down the banner that onStart requested before the game scene is loaded.
  adManager::destroyBanner();
  navigationEngine::actionStartNewGame();
}

void mainEngine::actionSoundOn() {
  core::audio().setMasterVolume(0);
  setShown(btnSoundOn, false);
  setShown(btnSoundOff, true);
  // decideSoundBtn reads this value when the menu next loads, so the menu comes up muted again.
  utilityEngine::setSound(0);
  core::scenes().moveFocus(btnSoundOff);  // the ring stays on the switch
}

void mainEngine::actionSoundOff() {
  setShown(btnSoundOn, true);
  setShown(btnSoundOff, false);
  core::audio().setMasterVolume(1);
  utilityEngine::setSound(1);
  core::scenes().moveFocus(btnSoundOn);
}

void mainEngine::actionYESRate() {
  playClickSound();
  setShown(panelRate, false);
  utilityEngine::setShowedRate(true);
  eventManager::eventRateYes();
  navigationEngine::actionRate(false);
}

// Unlike actionYESRate it stores nothing, so a refusal does not keep the prompt from returning at
// a later menu load.
void mainEngine::actionNoRate() {
  playClickSound();
  setShown(panelRate, false);
  eventManager::eventRateNo();
}

void mainEngine::actionRate(bool /*direct*/) { navigationEngine::actionRate(false); }

void mainEngine::actionRateManual() {
  playClickSound();
  navigationEngine::actionRate(false);
}

void mainEngine::actionLeaderboard() {
  playClickSound();
  leaderboardManager::ShowLeaderboard();
}

void mainEngine::actionMoreGames() {
  playClickSound();
  navigationEngine::actionMoreGames();
}

// Runs the button operation that leads to the stored state: a non-zero value calls actionSoundOff,
// which turns sound on. The call also writes the setting again, as 0 or 1, and moves the focus to
// the visible switch.
void mainEngine::decideSoundBtn() {
  if (utilityEngine::getSound() != 0) actionSoundOff();
  else actionSoundOn();
}

void mainEngine::decideRate() {
  // A true showRate keeps the prompt hidden whatever needShowRate answers.
  if (!utilityEngine::showRate() && utilityEngine::needShowRate()) {
    setShown(panelRate, true);
    utilityEngine::splashStartGame();  // each showing counts once more
  }
}

void mainEngine::showLoadingPanel() {
  playClickSound();
  paused = true;
  setShown(panelLoading, true);
}

void mainEngine::hideLoadingPanel() {
  paused = false;
  setShown(panelLoading, false);
}

void mainEngine::showProgress() {
  if (!textProgress) return;
  const utilityEngine* utility = utilityEngine::Instance();
  // An empty list or no instance falls back to kRosterSize, so the total stays above zero; clamp
  // needs its upper bound, total - 1, to be no less than 0. With a total of 1000, checkpoint 37
  // gives question 38, and checkpoint 1000 is held at 999 and gives 1000.
  const int total = utility && !utility->playerShuffList.empty() ? static_cast<int>(utility->playerShuffList.size()) : kRosterSize;
  // The game opens at the stored checkpoint; past the last question (a win not yet seen) it
  // opens on the winner, which is the last question's place.
  const int question = std::clamp(utilityEngine::getCheckPoint(), 0, total - 1) + 1;
  // Stays in use too when there is no languageManager.
  std::string word = "QUESTION";
  if (languageManager* m = languageManager::Instance()) {
    try {
      word = m->GetText("question");
    } catch (const std::exception&) {
      // a text table without the key keeps the English word
    }
  }
  textProgress->setText(word + " " + std::to_string(question) + " / " + std::to_string(total));
}

void mainEngine::playClickSound() {
  soundsEngine::Play(Sound::menu);
}

// Scene files set a component's fields by the names in this table, so changing a string here calls
// for the same change in them.
core::ClassInfo mainEngine::describe() {
  return core::describe<mainEngine>("mainEngine")
      .field("panelMenu", &mainEngine::panelMenu)
      .field("panelLoading", &mainEngine::panelLoading)
      .field("panelRate", &mainEngine::panelRate)
      .widget("textVersion", &mainEngine::textVersion)
      .field("btnSoundOn", &mainEngine::btnSoundOn)
      .field("btnSoundOff", &mainEngine::btnSoundOff)
      .widget("textProgress", &mainEngine::textProgress)
      .state("paused", &mainEngine::paused)
      .op("actionStartGame", &mainEngine::actionStartGame)
      .op("actionSoundOn", &mainEngine::actionSoundOn)
      .op("actionSoundOff", &mainEngine::actionSoundOff)
      .op("actionYESRate", &mainEngine::actionYESRate)
      .op("actionNoRate", &mainEngine::actionNoRate)
      .op("actionRate", &mainEngine::actionRate)
      .op("actionRateManual", &mainEngine::actionRateManual)
      .op("actionLeaderboard", &mainEngine::actionLeaderboard)
      .op("actionMoreGames", &mainEngine::actionMoreGames);
}
