#include "localization/screen_lang.h"

#include <stdexcept>
#include <utility>

#include "core/platform.h"
#include "core/trace.h"
#include "localization/failure_description.h"
#include "localization/language_manager.h"

namespace {

using Rows = std::initializer_list<std::pair<const char*, const char*>>;

// Each row names a text of the binder's screen that has words, and a key the tables hold. The
// screens' other texts (symbols, numbers, the question count) are the scene's own, and have no
// row: a row that cannot be written is a fault, logged as one.
constexpr Rows kMainRows = {
    {"TextLoading", "loading"}, {"TextRateText", "ratetext"}, {"TextRateTitle", "ratetitle"},
    {"TextRateYes", "yes"},     {"TextRateNo", "no"},
};
// The game-over card's (the binder sits on it); the loading cover has a binder of its own.
constexpr Rows kGameRows = {
    {"TextButtonWatch", "continue"},
};
constexpr Rows kWinnerRows = {
    {"TextLoading", "loading"},
    {"TextWin", "winner"},
};

void applyRows(screenLang& binder, Rows rows) {
  for (const auto& [object, key] : rows) binder.setTextUI(object, key);
}

}  // namespace

void screenLang::setTextUI(const std::string& go, const std::string& lang) {
  try {
    // Shown or not: a panel hidden when the binder writes (the rate prompt when the player
    // changes the language) shows its words in the language chosen.
    core::Object* object = core::scenes().findAny(go);
    if (!object) throw std::runtime_error("no object of that name");
    core::Text* text = object->text();
    if (!text) throw std::runtime_error("the object has no text element");
    languageManager* manager = languageManager::Instance();
    if (!manager) throw std::logic_error("no languageManager is registered");
    text->setText(manager->GetText(lang));
  } catch (...) {
    core::logInfo("SS! ex: " + localization::describeCurrentFailure());
  }
}

// The registered lambda holds a bare `this`; without this call refreshTexts would run it on a
// destroyed binder.
screenLang::~screenLang() { localization::forgetForRefresh(this); }

void mainScreenLang::onCreate() {
  setLanguage();
  localization::keepForRefresh(this, [this] { setLanguage(); });
}
void gameScreenLang::onCreate() {
  setLanguage();
  localization::keepForRefresh(this, [this] { setLanguage(); });
}
void winnerScreenLang::onCreate() {
  setLanguage();
  localization::keepForRefresh(this, [this] { setLanguage(); });
}

void mainScreenLang::setLanguage() { applyRows(*this, kMainRows); }
void gameScreenLang::setLanguage() { applyRows(*this, kGameRows); }
void winnerScreenLang::setLanguage() { applyRows(*this, kWinnerRows); }

core::ClassInfo mainScreenLang::describe() { return core::describe<mainScreenLang>("mainScreenLang"); }
core::ClassInfo gameScreenLang::describe() { return core::describe<gameScreenLang>("gameScreenLang"); }
core::ClassInfo winnerScreenLang::describe() { return core::describe<winnerScreenLang>("winnerScreenLang"); }
