#pragma once
// settingsEngine: the menu's settings panel. The player switches the music and the sound effects
// each on or off, picks the language (the system's or one of po/LINGUAS's) and calm motion; every
// choice is stored at once (progress/player_settings.h) and kept across launches. The menu's
// sound switch stays the master over music and effects.
//
// Each row is a button whose label says the setting and its state ("MUSIC: ON"), in the chosen
// language; a new language rewrites every text on screen at once. Calm motion holds the
// `pictures` (objects with an objPicture) still while their bodies move on, so every sound of
// the decorations stays.
#include <vector>

#include "core/component.h"
#include "core/object.h"
#include "core/reflect.h"

class settingsEngine : public core::Component {
 public:
  core::Object* panelSettings = nullptr;
  core::Object* buttonSettings = nullptr;  // the menu's button that opens the panel
  core::Object* buttonMusic = nullptr;     // the first row: the ring goes there when it opens
  core::Text* textTitle = nullptr;
  core::Text* textMusic = nullptr;
  core::Text* textEffects = nullptr;
  core::Text* textLanguage = nullptr;
  core::Text* textMotion = nullptr;
  core::Text* textClose = nullptr;
  std::vector<core::Object*> pictures;

  ~settingsEngine() override;
  void onCreate() override;
  void onStart() override;

  void actionOpenSettings();
  void actionCloseSettings();
  void actionMusic();
  void actionEffects();
  void actionLanguage();
  void actionMotion();

  static core::ClassInfo describe();

 private:
  void writeTexts();
  void applyMotion();
  void playClickSound();
};
