/*
 * Writes localized words into text elements looked up by object name, from one constant table of
 * rows per screen. Creating a binder applies its rows, then registers the same setLanguage call
 * with localization::keepForRefresh so that refreshTexts can run it again; the base destructor
 * takes it off that list. Rows go one by one through setTextUI, which handles its own failures, so
 * no row depends on another.
 */
#include "localization/screen_lang.h"

#include <stdexcept>
#include <utility>

#include "core/platform.h"
#include "core/trace.h"
#include "localization/failure_description.h"
#include "localization/language_manager.h"

namespace {

using Rows = std::initializer_list<std::pair<const char*, const char*>>;

// Rows whose keys the tables do not hold ("competition", "arcade", ...) fail every time and
// keep the scene's own text; they stay so that the screens read the same in both builds.
constexpr Rows kMainRows = {
    {"TextLoading", "loading"}, {"TextCup", "competition"},    {"TextArcade", "arcade"}, {"TextRateText", "ratetext"},
    {"TextRateTitle", "ratetitle"}, {"TextRateYes", "yes"}, {"TextRateNo", "no"},
};
constexpr Rows kGameRows = {
    {"TextLoading", "loading"},           {"TextLose", "losetext"},
    {"TextWin", "wintext"},               {"TextPracticeShotTitle", "shot"},
    {"TextPracticeRatioTitle", "ratio"},  {"TextButtonWatch", "continue"},
};
constexpr Rows kWinnerRows = {
    {"TextLoading", "loading"},
    {"TextWin", "winner"},
    {"TextWinerText", "winnertext"},
    {"TextRateUs", "winnerrate"},
};

void applyRows(screenLang& binder, Rows rows) {
  for (const auto& [object, key] : rows) binder.setTextUI(object, key);
}

}  // namespace

void screenLang::setTextUI(const std::string& go, const std::string& lang) {
  // Catching per row is what lets applyRows go on: the key "losetext" is in no table and logs a
  // line, yet "continue" further down is still tried.
  try {
    core::Object* object = core::scenes().find(go);
    if (!object) throw std::runtime_error("no shown object of that name");
    core::Text* text = object->text();
    if (!text) throw std::runtime_error("the object has no text element");
    languageManager* manager = languageManager::Instance();
    if (!manager) throw std::logic_error("no languageManager is registered");
    // GetText runs before setText, so a lookup that throws leaves the element's current text in
    // place.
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
