#pragma once
// winnnerEngine (three n): the winner panel's controller. The panel waits inactive in the game
// scene, so its first frame comes once per win: it hides the loading cover, sends
// "eventWinGame" and plays the winner sound. Its buttons rate the app, start a new run, or go
// home; play again and home press as often as tapped (the scene change ends the panel). With
// calm motion its confetti does not rain: hidden as the panel first shows, before any of it falls.
#include "core/component.h"
#include "core/object.h"
#include "core/reflect.h"

class winnnerEngine : public core::Component {
 public:
  core::Object* panelLoading = nullptr;  // the panel's own loading cover
  core::Object* confetti = nullptr;      // the falling pieces, under one object

  void onCreate() override;
  void onStart() override;

  // No click sound, no loading cover.
  void actionRate();
  void actionPlayAgainNewGame();
  void actionGoHome();

  static core::ClassInfo describe();

 private:
  void playWinnerSound();
  void showLoading();
};
