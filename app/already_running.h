#pragma once
// What a second copy of the game shows when another copy plays the data directory: a window
// that says so, in the player's language, until it is closed.
#include <string>

#include "app/game.h"
#include "localization/already_running_texts.h"

namespace app {

// The window's words: in the language `--lang` names (`lang`, "" when not given), else the
// system's, found as the game finds it (SDL's preferred-locales hint, then LC_ALL, LC_MESSAGES,
// LANG, then SDL's own look). The player's LANGUAGE setting is not asked: it lives in the
// progress store, which a second copy never opens (the other copy has it).
localization::AlreadyRunningTexts alreadyRunningTexts(const std::string& lang);

// The language those words are in: --lang when it names one, else the system's.
std::string alreadyRunningLanguage(const std::string& lang);

// Shows the window until the player closes it (or presses Esc or Enter), after saying `e` on
// standard error; the exit code of `e`. Nothing of the folder is touched.
int showAlreadyRunning(const AlreadyRunning& e, const std::string& lang);

}  // namespace app
