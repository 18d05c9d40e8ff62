/*
 * Reads and writes the player's choices as single keys in the store, holding no copy of its own.
 * Setters save at once but leave the audio output alone, so a changed sound choice is heard after
 * applySoundChoices has read both flags back.
 */
#include "progress/player_settings.h"

#include <string>

#include "core/platform.h"

namespace progress {
namespace {

// Only 0 switches a choice away from its default; anything else stored reads as the default.
bool readFlag(const char* key, bool defaultOn) {
  if (!core::platform().store) return defaultOn;  // a component tried alone, with no store: the defaults
  const int v = core::store().getInt(key, defaultOn ? 1 : 0);
  // A stored 7 reads as on where the default is on (it is not 0), and as off where the default is
  // off (it is not 1).
  return defaultOn ? v != 0 : v == 1;
}

void writeFlag(const char* key, bool on) {
  core::Store& store = core::store();
  store.setInt(key, on ? 1 : 0);
  store.save();
}

}  // namespace

bool musicOn() { return readFlag(keys::musicOn, true); }
void setMusicOn(bool on) { writeFlag(keys::musicOn, on); }
bool effectsOn() { return readFlag(keys::effectsOn, true); }
void setEffectsOn(bool on) { writeFlag(keys::effectsOn, on); }
bool reducedMotion() { return readFlag(keys::reducedMotion, false); }
void setReducedMotion(bool on) { writeFlag(keys::reducedMotion, on); }

LanguageChoice languageChoice() {
  if (!core::platform().store) return LanguageChoice::system;
  const std::string v = core::store().getText(keys::language, "system");
  if (v == "en") return LanguageChoice::english;
  if (v == "tr") return LanguageChoice::turkish;
  return LanguageChoice::system;
}

void setLanguageChoice(LanguageChoice choice) {
  core::Store& store = core::store();
  store.setText(keys::language, choice == LanguageChoice::english   ? "en"
                                : choice == LanguageChoice::turkish ? "tr"
                                                                    : "system");
  store.save();
}

LanguageChoice nextLanguageChoice(LanguageChoice choice) {
  switch (choice) {
    case LanguageChoice::system: return LanguageChoice::english;
    case LanguageChoice::english: return LanguageChoice::turkish;
    case LanguageChoice::turkish: return LanguageChoice::system;
  }
  // The cases return for all three choices; a number cast from outside the enum ends here.
  return LanguageChoice::system;
}

// Call this after setMusicOn or setEffectsOn, and once a store is set: before that it hands over
// the defaults.
void applySoundChoices() {
  core::Audio& audio = core::audio();
  audio.setMusicOn(musicOn());
  audio.setEffectsOn(effectsOn());
}

}  // namespace progress
