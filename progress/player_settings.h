#pragma once
// The player's own settings, chosen on the menu's settings panel and kept in the progress store
// beside the game's keys: music and sound effects each on or off, the language, and calm motion.
//
// The sound switch (`Sound`, utilityEngine::getSound) stays the master over both: muted, nothing
// sounds whatever these say; on, music and effects sound as these say.
//
// Every read goes to the store (with no store set, the defaults); each setter writes one key and
// saves at once.
namespace progress {

namespace keys {
inline constexpr const char* musicOn = "MUSICON";              // int, 1: 0 the music is off
inline constexpr const char* effectsOn = "EFFECTSON";          // int, 1: 0 the sound effects are off
inline constexpr const char* language = "LANGUAGE";            // text, "system": "system", "en" or "tr"
inline constexpr const char* reducedMotion = "REDUCEDMOTION";  // int, 0: 1 nothing flashes, decorations hold still
}  // namespace keys

enum class LanguageChoice { system, english, turkish };

// A stored value other than those written reads as the default (on, on, system, off).
bool musicOn();
void setMusicOn(bool on);
bool effectsOn();
void setEffectsOn(bool on);
LanguageChoice languageChoice();
void setLanguageChoice(LanguageChoice choice);
// The next choice of the settings panel's language row: system, English, Turkish, system...
LanguageChoice nextLanguageChoice(LanguageChoice choice);
bool reducedMotion();
void setReducedMotion(bool on);

// Hands the stored music and effects choices to the audio output (beneath its master volume).
void applySoundChoices();

}  // namespace progress
