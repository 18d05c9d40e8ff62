#include "localization/language_manager.h"

#include <vector>

#include "core/platform.h"
#include "core/types.h"
#include "progress/player_settings.h"

namespace {

struct Row {
  const char* key;
  const char* en;
  const char* tr;
};

// Plain ASCII on purpose: the Turkish texts are written without Turkish-specific letters.
constexpr Row kTexts[] = {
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
    // The menu's settings panel and its place label.
    {"settings", "SETTINGS", "AYARLAR"},
    {"music", "MUSIC", "MUZIK"},
    {"effects", "SOUND EFFECTS", "SES EFEKTLERI"},
    {"language", "LANGUAGE", "DIL"},
    {"motion", "REDUCE MOTION", "HAREKETI AZALT"},
    {"on", "ON", "ACIK"},
    {"off", "OFF", "KAPALI"},
    {"langsystem", "SYSTEM", "SISTEM"},
    {"close", "CLOSE", "KAPAT"},
    {"question", "QUESTION", "SORU"},  // the game over's number, and the menu's place label
    // The photo card while its photo has not come (a slow or dropped line in the browser).
    {"photomissing", "THE PHOTO HAS NOT COME. CHECK THE CONNECTION.", "FOTOGRAF GELMEDI. BAGLANTIYI KONTROL EDIN."},
    {"photoretry", "TRY AGAIN", "TEKRAR DENE"},
    {"photoasking", "LOADING THE PHOTO...", "FOTOGRAF YUKLENIYOR..."},
};

}  // namespace

void languageManager::onCreate() {
  if (!claimSingleton()) return;
  createLanguage();
}

void languageManager::createLanguage() {
  enDic = std::make_unique<localization::TextTable>();
  trDic = std::make_unique<localization::TextTable>();
  for (const Row& row : kTexts) {
    enDic->emplace(row.key, row.en);
    trDic->emplace(row.key, row.tr);
  }
}

namespace localization {

namespace {

std::vector<std::pair<const core::Component*, std::function<void()>>>& refreshers() {
  static std::vector<std::pair<const core::Component*, std::function<void()>>> list;
  return list;
}

}  // namespace

void keepForRefresh(const core::Component* owner, std::function<void()> rewrite) {
  forgetForRefresh(owner);
  refreshers().emplace_back(owner, std::move(rewrite));
}

void forgetForRefresh(const core::Component* owner) {
  std::erase_if(refreshers(), [owner](const auto& r) { return r.first == owner; });
}

void refreshTexts() {
  // A copy: a rewrite may create or end a binder.
  const auto list = refreshers();
  for (const auto& r : list) r.second();
}

bool turkishChosen() {
  const progress::LanguageChoice choice = progress::languageChoice();
  if (choice != progress::LanguageChoice::system) return choice == progress::LanguageChoice::turkish;
  return core::device().systemLanguage() == kLanguageTurkish;
}

}  // namespace localization

const std::string& languageManager::GetText(const std::string& key) const {
  const bool turkish = localization::turkishChosen();
  const localization::TextTable* table = turkish ? trDic.get() : enDic.get();
  if (!table) throw std::logic_error("the text tables are not built yet");
  auto it = table->find(key);
  if (it == table->end()) throw localization::KeyNotFound();
  return it->second;
}

core::ClassInfo languageManager::describe() { return core::describe<languageManager>("languageManager"); }
