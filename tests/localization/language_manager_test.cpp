// The text table and the catalogues: the language is read from the device at every lookup, keys
// match exactly, and a second text manager leaves the first one's table in charge.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "build_settings.h"
#include "localization/catalogues.h"
#include "localization/language_manager.h"
#include "tests/support/fake_device.h"
#include "tests/support/fakes.h"

namespace {

using testing_support::FakeObject;

// The keys of every goScreenLang binder in a scene file's object tree.
void collectSingleTextKeys(const nlohmann::json& j, std::set<std::string>& keys) {
  if (j.is_object()) {
    if (j.value("class", "") == "goScreenLang" && j.contains("value") && j["value"].is_string())
      keys.insert(j["value"].get<std::string>());
    for (const auto& [k, v] : j.items()) collectSingleTextKeys(v, keys);
  } else if (j.is_array()) {
    for (const auto& v : j) collectSingleTextKeys(v, keys);
  }
}

class LanguageManagerTest : public ::testing::Test {
 protected:
  testing_support::FakeDevice device_;
  testing_support::PlatformScope scope_{core::Platform{.device = &device_}};
  FakeObject host_{"TextManager"};
};

// The real table and the real catalogues the build compiles (po/), as the shipped scenes use them:
// every listed language translates every key (none left as the English), the game's own ten
// texts keep the words the game has always had (its Turkish in plain ASCII), and every key a
// shipped scene's single-text binder names is there in every language. The words of the rest are
// read where the player reads them: the whole runs of tests/screens.
TEST_F(LanguageManagerTest, EveryLanguageTranslatesEveryKeyAndTheGamesOwnTextsKeepTheirWords) {
  auto& m = host_.add<languageManager>();
  ASSERT_FALSE(m.enDic->empty());
  for (const std::string& language : localization::languages()) {
    if (language == "en") continue;
    device_.language = language;
    for (const auto& [key, en] : *m.enDic) {
      const std::string text = m.GetText(key);
      EXPECT_FALSE(text.empty()) << language << " " << key;
      // A few words are the same in two languages (NO in Spanish).
      if (text == en && en != "NO") ADD_FAILURE() << language << " " << key << ": left as the English " << en;
    }
  }
  const std::pair<const char*, const char*> ownTurkish[] = {
      {"loading", "YUKLENIYOR."}, {"yes", "EVET"},      {"no", "HAYIR"},          {"ratetext", "BIZI DEGERLENDIRIR MISINIZ?"},
      {"ratetitle", "BIZI OYLA"}, {"rate", "OYLA"},     {"gameover", "OYUN BITTI"}, {"continue", "Devam et"},
      {"nhs", "EN IYI SKOR"},     {"winner", "KAZANAN"},
  };
  device_.language = kLanguageTurkish;
  for (const auto& [key, words] : ownTurkish) EXPECT_EQ(m.GetText(key), words) << key;
  std::set<std::string> named;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(build_settings::assetsDir) + "/scenes")) {
    std::ifstream in(entry.path());
    collectSingleTextKeys(nlohmann::json::parse(in), named);
  }
  ASSERT_FALSE(named.empty()) << "the scenes name no key: the walk went wrong";
  for (const std::string& key : named) {
    for (const std::string& language : localization::languages()) {
      device_.language = language;
      EXPECT_NO_THROW(m.GetText(key)) << key << ", named by a scene, in " << language;
    }
  }
}

TEST_F(LanguageManagerTest, TheDevicesLanguageIsAskedAtEveryLookupAndAnUnlistedOneIsEnglish) {
  auto& m = host_.add<languageManager>();
  const std::pair<const char*, const char*> cases[] = {
      {"en", "LOADING."}, {"tr", "YUKLENIYOR."}, {"es", "CARGANDO."}, {"fr", "LOADING."}, {"", "LOADING."},
  };
  for (const auto& [language, want] : cases) {
    const int before = device_.languageReads;
    device_.language = language;
    EXPECT_EQ(m.GetText("loading"), want) << language;
    EXPECT_EQ(device_.languageReads, before + 1);
  }
}

TEST_F(LanguageManagerTest, KeysAreCaseSensitiveAndTheEmptyKeyFails) {
  auto& m = host_.add<languageManager>();
  for (const std::string language : {kLanguageEnglish, kLanguageTurkish}) {
    device_.language = language;
    for (const char* key : {"Loading", "LOADING", "loading ", "", "competition"})
      EXPECT_THROW(m.GetText(key), localization::KeyNotFound) << "'" << key << "'";
  }
}

TEST_F(LanguageManagerTest, ASecondManagerRemovesItselfAndTheFirstKeepsAnswering) {
  auto& first = host_.add<languageManager>();
  const auto* tables = first.enDic.get();
  FakeObject later("TextManager2");
  auto& second = later.add<languageManager>();
  EXPECT_TRUE(later.destroyed());
  EXPECT_FALSE(later.keptAlive);
  EXPECT_EQ(second.enDic, nullptr);  // it built nothing
  EXPECT_EQ(languageManager::Instance(), &first);
  EXPECT_EQ(first.enDic.get(), tables);
  EXPECT_TRUE(host_.keptAlive);
  EXPECT_EQ(languageManager::Instance()->GetText("yes"), "YES");
}

}  // namespace
