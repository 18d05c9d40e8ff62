/*
 * Picks a fixed title, body and hint by language number; the tab variant borrows the window
 * variant's title and words the rest itself.
 */
#include "localization/already_running_texts.h"

#include "core/types.h"

namespace localization {

// With the Turkish letters: the window draws them in the game's font, which has every one.
AlreadyRunningTexts alreadyRunningTexts(int language) {
  // Unknown numbers need no check: 10 and 99 both fall through to the English texts.
  if (language == kLanguageTurkish)
    return {"Pitch Quiz zaten çalışıyor", "Oyunun başka bir kopyası bu veri klasörünü kullanıyor:",
            "Önce o kopyayı kapatın ya da bunu --data-dir KLASÖR ile başlatın."};
  return {"Pitch Quiz is already running", "Another copy of the game is playing this data directory:",
          "Close that copy first, or start this one with --data-dir DIR."};
}

AlreadyRunningTexts alreadyRunningInTabTexts(int language) {
  // Only the title is reused: the window's body ends in a colon awaiting a folder, and its hint
  // speaks of a command-line option.
  const AlreadyRunningTexts window = alreadyRunningTexts(language);
  if (language == kLanguageTurkish)
    return {window.title, "Oyun bu tarayıcının başka bir sekmesinde ya da penceresinde açık.",
            "Orada kapatın; oyun burada kaldığı yerden başlar."};
  return {window.title, "The game is open in another tab or window of this browser.",
          "Close it there, and the game starts here where it left off."};
}

}  // namespace localization
