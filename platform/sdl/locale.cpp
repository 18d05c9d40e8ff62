/*
 * Reduces locale strings and chosen languages to codes the game lists. Both are lowercased and
 * checked against one list, but an unlisted locale becomes English while an unlisted choice gives
 * nullopt.
 */
#include "platform/sdl/locale.h"

#include <cctype>

#include "languages.h"  // generated from po/LINGUAS by the build

namespace platform_sdl {
namespace {

std::string lowered(std::string_view s) {
  std::string out;
  // Without the unsigned char cast, a byte above 127 could reach std::tolower as a negative value,
  // which is undefined.
  for (char c : s) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool listed(std::string_view code) {
  if (code == "en") return true;
  for (const char* l : pitchquiz_languages::kCatalogueLanguages)
    if (code == l) return true;
  return false;
}

}  // namespace

std::string languageFromLocale(std::string_view code) {
  // The language is what comes before the territory, the codeset or the modifier.
  const std::string language = lowered(code.substr(0, code.find_first_of("_-.@")));
  // With no separator the whole code is kept: "C" becomes "c", which gives "en" unless listed.
  return listed(language) ? language : "en";
}

std::string localeFromEnvironment(const std::function<const char*(const char*)>& getenv) {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = getenv(name);
    if (value && *value) return value;
  }
  return {};
}

std::optional<std::string> languageFromChoice(std::string_view choice) {
  const std::string c = lowered(choice);
  if (listed(c)) return c;
  return std::nullopt;
}

std::string listedLanguageCodes(std::string_view separator) {
  std::string out = "en";
  for (const char* l : pitchquiz_languages::kCatalogueLanguages) out += std::string(separator) + l;
  return out;
}

}  // namespace platform_sdl
