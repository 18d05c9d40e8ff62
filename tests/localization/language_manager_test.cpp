// The text tables: the language is read from the device at every lookup, keys match exactly,
// and a second text manager leaves the first one's tables in charge.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "build_settings.h"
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

// The real tables as the shipped scenes use them, not a copy of them: both languages hold the
// same keys, each Turkish text is a text of its own (not the English one left in place), every
// text is plain ASCII (the tables' rule), and every key a shipped scene's single-text binder
// names is there. The words themselves are checked where the player reads them: the whole runs
// of tests/screens read them off the real screens, in both languages.
TEST_F(LanguageManagerTest, BothTablesHoldTheSameKeysEachTranslatedAndEveryKeyTheScenesName) {
  auto& m = host_.add<languageManager>();
  ASSERT_FALSE(m.enDic->empty());
  EXPECT_EQ(m.trDic->size(), m.enDic->size());
  for (const auto& [key, en] : *m.enDic) {
    ASSERT_TRUE(m.trDic->contains(key)) << key << " has no Turkish text";
    const std::string& tr = m.trDic->at(key);
    EXPECT_NE(tr, en) << key << ": the Turkish text is the English one";
    for (const std::string& text : {en, tr}) {
      EXPECT_FALSE(text.empty()) << key;
      EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= 0x20 && c < 0x7F; }))
          << key << ": " << text;
    }
  }
  std::set<std::string> named;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(build_settings::assetsDir) + "/scenes")) {
    std::ifstream in(entry.path());
    collectSingleTextKeys(nlohmann::json::parse(in), named);
  }
  ASSERT_FALSE(named.empty()) << "the scenes name no key: the walk went wrong";
  for (const std::string& key : named) {
    device_.language = kLanguageTurkish;
    EXPECT_NO_THROW(m.GetText(key)) << key << ", named by a scene";
    device_.language = kLanguageEnglish;
    EXPECT_NO_THROW(m.GetText(key)) << key << ", named by a scene";
  }
}

TEST_F(LanguageManagerTest, OnlyTurkishChoosesTheTurkishTableAndTheDeviceIsAskedEveryTime) {
  auto& m = host_.add<languageManager>();
  for (int language : {0, kLanguageEnglish, 36, 38, -1}) {
    device_.language = language;
    EXPECT_EQ(m.GetText("loading"), "LOADING.") << language;
  }
  const int before = device_.languageReads;
  device_.language = kLanguageTurkish;
  EXPECT_EQ(m.GetText("loading"), "YUKLENIYOR.");
  device_.language = kLanguageEnglish;
  EXPECT_EQ(m.GetText("loading"), "LOADING.");
  EXPECT_EQ(device_.languageReads, before + 2);
}

TEST_F(LanguageManagerTest, KeysAreCaseSensitiveAndTheEmptyKeyFails) {
  auto& m = host_.add<languageManager>();
  for (int language : {kLanguageEnglish, kLanguageTurkish}) {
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
