#include "localization/language_manager.h"

#include "core/platform.h"
#include "core/types.h"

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
    {"question", "QUESTION", "SORU"},  // the game over's number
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

const std::string& languageManager::GetText(const std::string& key) const {
  const bool turkish = core::device().systemLanguage() == kLanguageTurkish;
  const localization::TextTable* table = turkish ? trDic.get() : enDic.get();
  if (!table) throw std::logic_error("the text tables are not built yet");
  auto it = table->find(key);
  if (it == table->end()) throw localization::KeyNotFound();
  return it->second;
}

core::ClassInfo languageManager::describe() { return core::describe<languageManager>("languageManager"); }
