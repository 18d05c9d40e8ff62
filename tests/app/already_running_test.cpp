// The window of a second copy speaks the player's language as the game chooses it: --lang, else
// the system's (LC_ALL, then LC_MESSAGES, then LANG). The stored LANGUAGE setting is out of its
// reach: the store belongs to the copy that plays.
#include "app/already_running.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <optional>

#include "core/types.h"

namespace app_test {
namespace {

const char* const kVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG", "SDL_PREFERRED_LOCALES"};

// Sets the locale variables for one case, and puts them back as they were.
class Environment {
 public:
  explicit Environment(const std::map<std::string, std::string>& set) {
    for (const char* name : kVariables) {
      if (const char* v = ::getenv(name)) saved_[name] = v;
      ::unsetenv(name);
    }
    for (const auto& [name, value] : set) ::setenv(name.c_str(), value.c_str(), 1);
  }
  ~Environment() {
    for (const char* name : kVariables) {
      ::unsetenv(name);
      if (auto it = saved_.find(name); it != saved_.end()) ::setenv(name, it->second.c_str(), 1);
    }
  }

 private:
  std::map<std::string, std::string> saved_;
};

TEST(AlreadyRunning, TheWindowSpeaksTheLanguageTheGameWouldChoose) {
  const auto english = localization::alreadyRunningTexts(kLanguageEnglish);
  const auto turkish = localization::alreadyRunningTexts(kLanguageTurkish);
  EXPECT_EQ(english.title, "Pitch Quiz is already running");
  EXPECT_EQ(turkish.title, "Pitch Quiz zaten çalışıyor");
  // A browser tab's words: the same title, its own sentences.
  const auto englishTab = localization::alreadyRunningInTabTexts(kLanguageEnglish);
  const auto turkishTab = localization::alreadyRunningInTabTexts(kLanguageTurkish);
  EXPECT_EQ(englishTab.title, english.title);
  EXPECT_EQ(turkishTab.title, turkish.title);
  for (auto [en, tr] : {std::pair{english.body, turkish.body}, std::pair{english.hint, turkish.hint},
                        std::pair{englishTab.body, turkishTab.body}, std::pair{englishTab.hint, turkishTab.hint}})
    EXPECT_NE(en, tr) << "each Turkish text is its own";

  struct Case {
    std::map<std::string, std::string> environment;
    std::string lang;  // --lang
    bool turkish;
  };
  const Case cases[] = {
      {{{"LANG", "tr_TR.UTF-8"}}, "", true},
      {{{"LANG", "en_GB.UTF-8"}}, "", false},
      {{{"LC_ALL", "en_US.UTF-8"}, {"LANG", "tr_TR.UTF-8"}}, "", false},       // LC_ALL first
      {{{"LC_MESSAGES", "tr_TR.UTF-8"}, {"LANG", "en_US.UTF-8"}}, "", true},   // then LC_MESSAGES
      {{{"LC_ALL", ""}, {"LC_MESSAGES", "tr"}, {"LANG", "de_DE"}}, "", true},  // an empty one is not set
      {{{"LANG", "tr_TR.UTF-8"}}, "en", false},                                // --lang wins
      {{{"LANG", "C"}}, "tr", true},
      {{{"LC_ALL", "fr_FR.UTF-8"}}, "", false},                                // English for any other
  };
  for (const Case& c : cases) {
    Environment env(c.environment);
    std::string what = "--lang '" + c.lang + "'";
    for (const auto& [name, value] : c.environment) what += " " + name + "=" + value;
    EXPECT_EQ(app::alreadyRunningTexts(c.lang).title, c.turkish ? turkish.title : english.title) << what;
  }
}

}  // namespace
}  // namespace app_test
