/*
 * Checks how a language is picked, from bare strings up to the device that the game asks. The
 * first tests call the free functions with locale codes, command-line choices and a lookup in
 * place of the real environment. The device tests then set process-wide state, an SDL hint or
 * environment variables, before building a headless SdlDevice, and put it back at the end so that
 * later tests don't inherit it. The last test reads the trace to see what opening a link reports.
 */
#include "platform/sdl/locale.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <map>

#include "core/types.h"
#include "platform/sdl/device.h"
#include "sdl_fixtures.h"

namespace {

using namespace platform_sdl;

// A locale is its language when the game lists it (po/LINGUAS), whatever its territory, codeset
// or modifier; anything else, C and an unset locale among them, is English.
TEST(Locale, AListedLanguageWhateverItsTerritoryElseEnglish) {
  // The language part must match whole: "trk" and "est_EE" only begin like listed codes, and
  // "ru_TR" has TR as its territory, so all three fall back to English.
  const std::pair<const char*, const char*> cases[] = {
      {"es_ES.UTF-8", "es"}, {"es_MX", "es"},       {"ES-mx", "es"},   {"es", "es"},       {"es@euro", "es"},
      {"tr", "tr"},          {"TR", "tr"},          {"tr_TR.UTF-8", "tr"}, {"tr-TR", "tr"}, {"tr_CY", "tr"},
      {"en", "en"},          {"en_US.UTF-8", "en"}, {"de_DE", "en"},   {"C", "en"},        {"C.UTF-8", "en"},
      {"POSIX", "en"},       {"", "en"},            {"tk_TM", "en"},   {"trk", "en"},      {"ru_TR", "en"},
      {"est_EE", "en"},
  };
  for (auto [code, expected] : cases) EXPECT_EQ(languageFromLocale(code), expected) << '"' << code << '"';
}

// Stricter than a locale: "es_ES" is Spanish above but no choice here, and the empty text gives
// nullopt instead of English.
TEST(Locale, TheCommandLinesChoiceIsAListedCodeInAnyCase) {
  EXPECT_EQ(languageFromChoice("ES"), "es");
  EXPECT_EQ(languageFromChoice("tr"), "tr");
  EXPECT_EQ(languageFromChoice("en"), "en");
  for (const char* wrong : {"fr", "", "es_ES", "spanish", "e"}) EXPECT_EQ(languageFromChoice(wrong), std::nullopt) << wrong;
  EXPECT_EQ(listedLanguageCodes(), "en, tr, es");
}

TEST(Locale, EnvironmentNamesTheMessagesLocaleInPrecedence) {
  using Env = std::map<std::string, std::string>;
  // An empty LC_ALL counts as unset, so LANG decides; LC_CTYPE is not consulted at all.
  const std::pair<Env, const char*> cases[] = {
      {{{"LANG", "tr_TR.UTF-8"}}, "tr_TR.UTF-8"},
      {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "tr_TR"}}, "tr_TR"},
      {{{"LANG", "en_US"}, {"LC_MESSAGES", "de_DE"}, {"LC_ALL", "tr_TR"}}, "tr_TR"},
      {{{"LC_ALL", ""}, {"LANG", "tr_TR"}}, "tr_TR"},
      {{{"LC_CTYPE", "tr_TR"}}, ""},
      {{}, ""},
  };
  for (const auto& c : cases) {
    const Env& env = c.first;
    const char* expected = c.second;
    // Like getenv, it gives nullptr for a missing name but a pointer to "" for an empty value.
    const auto get = [&env](const char* name) -> const char* {
      auto it = env.find(name);
      return it == env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(localeFromEnvironment(get), expected);
  }
}

TEST(SdlDevice, SystemLanguageComesFromThePreferredLocaleUnlessChosen) {
  struct Case {
    const char* preferred;
    const char* choice;
    std::string expected;
  };
  // In a list the first locale decides, so "en_GB,tr_TR" is English. The refused choice "fr"
  // leaves Turkish from the hint in place.
  const Case cases[] = {
      {"tr_TR", nullptr, kLanguageTurkish}, {"en_GB,tr_TR", nullptr, kLanguageEnglish},
      {"tr,en", nullptr, kLanguageTurkish}, {"de", nullptr, kLanguageEnglish},
      {"tr_TR", "en", kLanguageEnglish},    {"en_US", "tr", kLanguageTurkish},
      {"tr_TR", "fr", kLanguageTurkish},    {"en_US", "TR", kLanguageTurkish},
      {"es_MX", nullptr, "es"},             {"en_US", "es", "es"},
  };
  for (const Case& c : cases) {
    SDL_SetHint(SDL_HINT_PREFERRED_LOCALES, c.preferred);
    // A new device for each case, so one case's override can't reach the next.
    SdlDevice device(/*headless=*/true);
    if (c.choice) {
      EXPECT_EQ(device.overrideLanguage(c.choice), languageFromChoice(c.choice).has_value());
    }
    EXPECT_EQ(device.systemLanguage(), c.expected) << c.preferred << " / " << (c.choice ? c.choice : "-");
  }
  // Left alone, the last case's en_US would still be set during the next test.
  SDL_SetHint(SDL_HINT_PREFERRED_LOCALES, nullptr);
}

// What a desktop session sets: the POSIX order decides, not SDL's own look (which reads LANG
// first).
TEST(SdlDevice, LcAllAndLcMessagesWinOverLang) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    std::string expected;
  };
  const Case cases[] = {
      {"tr_TR.UTF-8", nullptr, "en_US.UTF-8", kLanguageTurkish},
      {nullptr, "tr_TR.UTF-8", "en_US.UTF-8", kLanguageTurkish},
      {"en_US.UTF-8", "tr_TR.UTF-8", "tr_TR.UTF-8", kLanguageEnglish},
      {nullptr, nullptr, "tr_TR.UTF-8", kLanguageTurkish},
      {nullptr, nullptr, "es_ES.UTF-8", "es"},
      {"es_ES.UTF-8", nullptr, "tr_TR.UTF-8", "es"},
  };
  const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};
  // Copies, since setenv and unsetenv may invalidate the pointers getenv returned.
  std::map<std::string, std::string> saved;
  for (const char* n : names)
    if (const char* v = std::getenv(n)) saved[n] = v;
  for (const Case& c : cases) {
    const char* values[] = {c.lcAll, c.lcMessages, c.lang, nullptr};
    // A null value unsets the name, and LANGUAGE, whose value is always null, is cleared in every
    // case.
    for (int i = 0; i < 4; ++i) values[i] ? setenv(names[i], values[i], 1) : unsetenv(names[i]);
    SdlDevice device(/*headless=*/true);
    EXPECT_EQ(device.systemLanguage(), c.expected)
        << (c.lcAll ? c.lcAll : "-") << " / " << (c.lcMessages ? c.lcMessages : "-") << " / " << c.lang;
  }
  // EXPECT_EQ doesn't leave the test on failure, so a failed case still gets here. Names not saved
  // were unset before.
  for (const char* n : names) saved.count(n) ? setenv(n, saved[n].c_str(), 1) : unsetenv(n);
}

TEST(SdlDevice, HeadlessOpenUrlOnlyReportsTheLink) {
  sdl_test::TraceRecorder trace;
  SdlDevice device(/*headless=*/true);
  device.openUrl("market://details?id=org.example");
  device.openUrl("https://example.org/a b");
  EXPECT_EQ(trace.of("url"), (std::vector<std::string>{"market://details?id=org.example", "https://example.org/a b"}));
  EXPECT_EQ(trace.events.size(), 2u);  // nothing else: no attempt, no failure line
}

}  // namespace
