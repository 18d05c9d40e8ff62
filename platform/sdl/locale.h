#pragma once
// The system language as our language value: Turkish when the language is Turkish, English for
// anything else. Pure functions, so the rules can be checked without a system to ask.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform_sdl {

// A locale or language code ("tr", "tr_TR.UTF-8", "tr-TR", "en_US", "C") as our language value.
int languageFromLocale(std::string_view code);

// The locale the environment names for messages: LC_ALL, else LC_MESSAGES, else LANG; the
// first that is set and not empty. getenv is given so a test can supply its own environment.
std::string localeFromEnvironment(const std::function<const char*(const char*)>& getenv);

// A language chosen on the command line ("tr" or "en"); nullopt for anything else.
std::optional<int> languageFromChoice(std::string_view choice);

}  // namespace platform_sdl
