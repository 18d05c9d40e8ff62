/*
 * Builds the three texts of the already-running notice, for a second copy of the program or a
 * second browser tab, by passing each key and its English words to translate, which returns the
 * English when the language's catalogue has no translation.
 */
#include "localization/already_running_texts.h"

#include "localization/catalogues.h"

namespace localization {

AlreadyRunningTexts alreadyRunningTexts(const std::string& language) {
  return {translate(language, PQ_TEXT("busytitle", "Pitch Quiz is already running")),
          translate(language, PQ_TEXT("busybody", "Another copy of the game is playing this data directory:")),
          translate(language, PQ_TEXT("busyhint", "Close that copy first, or start this one with --data-dir DIR."))};
}

AlreadyRunningTexts alreadyRunningInTabTexts(const std::string& language) {
  // Both variants share the busytitle key, so one translation serves both.
  return {translate(language, PQ_TEXT("busytitle", "Pitch Quiz is already running")),
          translate(language, PQ_TEXT("busytabbody", "The game is open in another tab or window of this browser.")),
          translate(language, PQ_TEXT("busytabhint", "Close it there, and the game starts here where it left off."))};
}

}  // namespace localization
