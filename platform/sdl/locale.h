#pragma once
// The system language as the code of a language the game lists (po/LINGUAS, English first):
// "es_MX.UTF-8" is "es" when Spanish is listed, and a language the game does not speak is English.
// Pure functions, so the rules can be checked without a system to ask.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform_sdl {

// A locale or language code ("tr", "tr_TR.UTF-8", "es-MX", "en_US", "C") as a listed language's
// code; "en" for any other.
std::string languageFromLocale(std::string_view code);

// The locale the environment names for messages: LC_ALL, else LC_MESSAGES, else LANG; the
// first that is set and not empty. getenv is given so a test can supply its own environment.
std::string localeFromEnvironment(const std::function<const char*(const char*)>& getenv);

// A language chosen on the command line: a listed code, in any case; nullopt for anything else.
std::optional<std::string> languageFromChoice(std::string_view choice);

// The listed languages' codes, "en" first: for a message about one that is not among them.
std::string listedLanguageCodes(std::string_view separator = ", ");

}  // namespace platform_sdl
