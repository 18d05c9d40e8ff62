/*
 * Reduces locale codes, environment settings and command-line choices to a language value,
 * comparing without regard to case.
 */
#include "platform/sdl/locale.h"

#include <cctype>

#include "core/types.h"

namespace platform_sdl {
namespace {

std::string lowered(std::string_view s) {
  std::string out;
  for (char c : s) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

int languageFromLocale(std::string_view code) {
  // The language is what comes before the territory, the codeset or the modifier.
  const std::string_view language = code.substr(0, code.find_first_of("_-.@"));
  // "tr_TR.UTF-8" is cut to "tr"; a code without a separator is compared whole, and an empty one
  // gives English.
  return lowered(language) == "tr" ? kLanguageTurkish : kLanguageEnglish;
}

std::string localeFromEnvironment(const std::function<const char*(const char*)>& getenv) {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = getenv(name);
    if (value && *value) return value;
  }
  return {};
}

std::optional<int> languageFromChoice(std::string_view choice) {
  // The whole word must match here: "TR" is accepted, but "tr_TR" gives nullopt.
  const std::string c = lowered(choice);
  if (c == "tr") return kLanguageTurkish;
  if (c == "en") return kLanguageEnglish;
  return std::nullopt;
}

}  // namespace platform_sdl
