// The text tables: the language is read from the device at every lookup, keys match exactly,
// and a second text manager leaves the first one's tables in charge.
#include <gtest/gtest.h>

#include "localization/language_manager.h"
#include "testing/fake_device.h"
#include "testing/fakes.h"

namespace {

using testing_support::FakeObject;

class LanguageManagerTest : public ::testing::Test {
 protected:
  testing_support::FakeDevice device_;
  testing_support::PlatformScope scope_{core::Platform{.device = &device_}};
  FakeObject host_{"TextManager"};
};

TEST_F(LanguageManagerTest, EveryKeyInBothLanguages) {
  struct Row {
    const char *key, *en, *tr;
  };
  const Row rows[] = {
      {"loading", "LOADING.", "YUKLENIYOR."},
      {"yes", "YES", "EVET"},
      {"no", "NO", "HAYIR"},
      {"ratetext", "WOULD YOU RATE US?", "BIZI DEGERLENDIRIR MISINIZ?"},
      {"ratetitle", "RATE US", "BIZI OYLA"},
      {"rate", "RATE", "OYLA"},
      {"gameover", "GAME OVER", "OYUN BITTI"},
      {"continue", "Continue", "Devam et"},
      {"nhs", "NEW HIGH SCORE", "EN IYI SKOR"},
      {"winner", "WINNER", "KAZANAN"},
      {"settings", "SETTINGS", "AYARLAR"},
      {"music", "MUSIC", "MUZIK"},
      {"effects", "SOUND EFFECTS", "SES EFEKTLERI"},
      {"language", "LANGUAGE", "DIL"},
      {"motion", "REDUCE MOTION", "HAREKETI AZALT"},
      {"on", "ON", "ACIK"},
      {"off", "OFF", "KAPALI"},
      {"langsystem", "SYSTEM", "SISTEM"},
      {"langen", "ENGLISH", "ENGLISH"},
      {"langtr", "TURKCE", "TURKCE"},
      {"close", "CLOSE", "KAPAT"},
      {"question", "QUESTION", "SORU"},
  };
  auto& m = host_.add<languageManager>();
  ASSERT_EQ(m.enDic->size(), std::size(rows));
  ASSERT_EQ(m.trDic->size(), std::size(rows));
  for (const Row& r : rows) {
    device_.language = kLanguageTurkish;
    EXPECT_EQ(m.GetText(r.key), r.tr) << r.key;
    device_.language = kLanguageEnglish;
    EXPECT_EQ(m.GetText(r.key), r.en) << r.key;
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
