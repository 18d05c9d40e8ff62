#include "localization/language_manager.h"

#include <vector>

#include "localization/catalogues.h"

namespace {

struct Row {
  const char* key;
  const char* en;
};

// Each key's English words; the other languages' are in their catalogues (po/). The first ten are
// the game's own texts, whose Turkish keeps the words the game has always had.
constexpr Row kTexts[] = {
    {PQ_TEXT("loading", "LOADING.")},
    {PQ_TEXT("yes", "YES")},
    {PQ_TEXT("no", "NO")},
    {PQ_TEXT("ratetext", "WOULD YOU RATE US?")},
    {PQ_TEXT("ratetitle", "RATE US")},
    {PQ_TEXT("rate", "RATE")},
    {PQ_TEXT("gameover", "GAME OVER")},
    {PQ_TEXT("continue", "Continue")},
    {PQ_TEXT("nhs", "NEW HIGH SCORE")},
    {PQ_TEXT("winner", "WINNER")},
    // The menu's settings panel and its place label.
    {PQ_TEXT("settings", "SETTINGS")},
    {PQ_TEXT("music", "MUSIC")},
    {PQ_TEXT("effects", "SOUND EFFECTS")},
    {PQ_TEXT("language", "LANGUAGE")},
    {PQ_TEXT("motion", "REDUCE MOTION")},
    {PQ_TEXT("on", "ON")},
    {PQ_TEXT("off", "OFF")},
    {PQ_TEXT("langsystem", "SYSTEM")},
    {PQ_TEXT("close", "CLOSE")},
    {PQ_TEXT("question", "QUESTION")},  // the game over's number, and the menu's place label
    // The photo card while its photo has not come (a slow or dropped line in the browser).
    {PQ_TEXT("photomissing", "THE PHOTO HAS NOT COME. CHECK THE CONNECTION.")},
    {PQ_TEXT("photoretry", "TRY AGAIN")},
    {PQ_TEXT("photoasking", "LOADING THE PHOTO...")},
};

}  // namespace

void languageManager::onCreate() {
  // A component that does not get the singleton returns before building, so its tables stay null
  // and GetText on it throws std::logic_error.
  if (!claimSingleton()) return;
  createLanguage();
}

void languageManager::createLanguage() {
  enDic = std::make_unique<localization::TextTable>();
  for (const Row& row : kTexts) enDic->emplace(row.key, row.en);
}

namespace localization {

namespace {

std::vector<std::pair<const core::Component*, std::function<void()>>>& refreshers() {
  static std::vector<std::pair<const core::Component*, std::function<void()>>> list;
  return list;
}

}  // namespace

void keepForRefresh(const core::Component* owner, std::function<void()> rewrite) {
  // Dropping the owner's earlier entry first leaves at most one rewrite per owner: a repeated call
  // replaces it instead of writing twice.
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

}  // namespace localization

std::string languageManager::GetText(const std::string& key) const {
  if (!enDic) throw std::logic_error("the text table is not built yet");
  auto it = enDic->find(key);
  if (it == enDic->end()) throw localization::KeyNotFound();
  return localization::translate(localization::chosenLanguage(), key, it->second);
}

core::ClassInfo languageManager::describe() { return core::describe<languageManager>("languageManager"); }
