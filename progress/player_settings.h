#pragma once
// The player's own settings, chosen on the menu's settings panel and kept in the progress store
// beside the game's keys: music and sound effects each on or off, the language, and calm motion.
//
// The sound switch (`Sound`, utilityEngine::getSound) stays the master over both: muted, nothing
// sounds whatever these say; on, music and effects sound as these say.
//
// Every read goes to the store (with no store set, the defaults); each setter writes one key and
// saves at once.
#include <string>

namespace progress {

namespace keys {
inline constexpr const char* musicOn = "MUSICON";              // int, 1: 0 the music is off
inline constexpr const char* effectsOn = "EFFECTSON";          // int, 1: 0 the sound effects are off
// text, "system": "system" or a language's code ("en", "tr", "es": po/LINGUAS), the form stores
// have held from the first; a code the game no longer lists reads as "system"
inline constexpr const char* language = "LANGUAGE";
inline constexpr const char* reducedMotion = "REDUCEDMOTION";  // int, 0: 1 nothing flashes, decorations hold still
}  // namespace keys

// A stored value other than those written reads as the default (on, on, system, off).
bool musicOn();
void setMusicOn(bool on);
bool effectsOn();
void setEffectsOn(bool on);
// The language the player chose: its code, "" for the system's (stored as "system"). Whether the
// game lists it is the reader's to judge (localization/catalogues.h).
std::string languageChoice();
void setLanguageChoice(const std::string& code);  // "" for the system's
bool reducedMotion();
void setReducedMotion(bool on);

// Hands the stored music and effects choices to the audio output (beneath its master volume).
void applySoundChoices();

}  // namespace progress
