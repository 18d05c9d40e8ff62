#pragma once
// The words of the window a second copy of the game shows when another copy plays the data
// directory. That copy opens no store, so it cannot read the player's language setting: the
// caller gives the language it found itself (--lang, else the system's).
#include <string>

namespace localization {

struct AlreadyRunningTexts {
  std::string title;  // "Pitch Quiz is already running"
  std::string body;   // what is going on, followed on screen by the folder
  std::string hint;   // what the player can do
};

// In the language of the code given ("tr", "es"); English for one without a catalogue.
AlreadyRunningTexts alreadyRunningTexts(const std::string& language);

// The same for a browser tab, whose page waits for the tab that plays and then starts the game
// itself; it has no folder to show (body and hint are whole sentences).
AlreadyRunningTexts alreadyRunningInTabTexts(const std::string& language);

}  // namespace localization
