/*
 * Looks up a key's text through the languageManager and writes it into a text element.
 * goScreenLang does this at creation and leaves a callback that repeats it on refresh.
 */
#include "localization/base_screen_lang.h"

#include <stdexcept>

#include "core/trace.h"
#include "localization/failure_description.h"
#include "localization/language_manager.h"

namespace {

const languageManager& manager() {
  languageManager* m = languageManager::Instance();
  if (!m) throw std::logic_error("no languageManager is registered");
  return *m;
}

}  // namespace

void baseScreenLang::setTextUI(core::Text* text, const std::string& lang) {
  // A missing element, a missing manager or a throwing lookup ends as a log line, so onCreate
  // carries on.
  try {
    if (!text) throw std::runtime_error("the object has no text element");
    text->setText(manager().GetText(lang));
  } catch (...) {
    core::logInfo("LL! lang: " + lang + " ex: " + localization::describeCurrentFailure());
  }
}

std::string baseScreenLang::getText(const std::string& lang) { return manager().GetText(lang); }

// The kept callback captures a raw this, so it must be dropped before the object goes.
baseScreenLang::~baseScreenLang() { localization::forgetForRefresh(this); }

void goScreenLang::onCreate() {
  setTextUI(gameObject().text(), value);
  localization::keepForRefresh(this, [this] { setTextUI(gameObject().text(), value); });
}

core::ClassInfo goScreenLang::describe() {
  return core::describe<goScreenLang>("goScreenLang").field("value", &goScreenLang::value);
}
