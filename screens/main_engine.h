#pragma once
// mainEngine: the menu's controller. On its first frame (every time the menu scene loads) it
// writes the version label, hides the rate prompt and the loading cover, restores the stored
// sound switch, shows the rate prompt from the second launch on until the player accepts it,
// and asks for a bottom banner. Its buttons start the game, switch sound, rate the app, open the
// leaderboard and the publisher's store page.
//
// The sound switch's operations are named after the button that calls them: actionSoundOn (on
// the button shown while sound is on) mutes, actionSoundOff turns sound back on. The switch is
// the master; beneath it the player's music and effects choices (the settings panel) apply.
//
// `textProgress` tells where the player stands before they press play: the question the game
// will open at ("QUESTION 38 / 1000"), in the chosen language.
#include "core/component.h"
#include "core/object.h"
#include "core/reflect.h"

class mainEngine : public core::Component {
 public:
  core::Object* panelMenu = nullptr;
  core::Object* panelLoading = nullptr;  // up while the game scene loads
  core::Object* panelRate = nullptr;     // the rate prompt with its yes and no buttons
  core::Text* textVersion = nullptr;
  core::Object* btnSoundOn = nullptr;   // shown while sound is on
  core::Object* btnSoundOff = nullptr;  // shown while muted
  core::Text* textProgress = nullptr;   // the question the game opens at

  ~mainEngine() override;
  void onStart() override;

  void actionStartGame();
  void actionSoundOn();
  void actionSoundOff();
  void actionYESRate();
  void actionNoRate();
  // `direct` changes nothing; no click sound.
  void actionRate(bool direct);
  void actionRateManual();
  void actionLeaderboard();
  void actionMoreGames();

  static core::ClassInfo describe();

 private:
  void decideSoundBtn();
  void decideRate();
  void showLoadingPanel();
  void hideLoadingPanel();
  void playClickSound();
  void showProgress();

  bool paused = false;  // true from the start press on: guards a second start
};
