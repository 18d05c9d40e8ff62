#include "screens/settings_engine.h"

#include <string>
#include <vector>

#include "audio/obj_picture.h"
#include "audio/sounds_engine.h"
#include "core/platform.h"
#include "core/trace.h"
#include "localization/catalogues.h"
#include "localization/language_manager.h"
#include "progress/player_settings.h"
#include "screens/show.h"

using screens::setShown;

namespace {

// The text of a key in the chosen language; the key itself when there is no text manager (a
// scene without the splash's), so a row is never blank.
std::string word(const char* key) {
  // A missing key makes GetText throw; that is logged and ends in the same fallback as having no
  // manager, so callers need not catch anything.
  if (languageManager* m = languageManager::Instance()) {
    try {
      return m->GetText(key);
    } catch (const std::exception& e) {
      core::logInfo(std::string("settings: no text for '") + key + "': " + e.what());
    }
  }
  return key;
}

// A null label is skipped, so a scene may leave out some of the rows.
void setText(core::Text* text, const std::string& value) {
  if (text) text->setText(value);
}

// Both halves are translated separately. With no text manager, row("music", true) gives "music:
// on", the bare keys.
std::string row(const char* key, bool on) { return word(key) + ": " + word(on ? "on" : "off"); }

// A language goes by its own name, from its own catalogue, so a player finds theirs whatever the
// screen speaks now; "the system's" is a word of the tables. "" is the system's.
std::string languageName(const std::string& code) {
  if (code.empty()) return word("langsystem");
  // TRANSLATORS: the language's own name, in its own words and capitals (ESPAÑOL).
  return localization::translate(code, PQ_TEXT("languagename", "ENGLISH"));
}

// The choice the language row turns to: the system's, then every listed language in the list's
// order, then the system's again. A stored code the game no longer lists is the system's.
std::string nextLanguage(const std::string& now) {
  const std::vector<std::string>& list = localization::languages();
  if (now.empty() || !localization::isListed(now)) return list.front();
  for (std::size_t i = 0; i + 1 < list.size(); ++i)
    if (list[i] == now) return list[i + 1];
  return {};
}

std::string shownChoice() {
  const std::string chosen = progress::languageChoice();
  return localization::isListed(chosen) ? chosen : std::string{};
}

}  // namespace

// Withdraws the callback from onCreate, which captures `this` and must not run after the object is
// gone.
settingsEngine::~settingsEngine() { localization::forgetForRefresh(this); }

void settingsEngine::onCreate() {
  writeTexts();
  localization::keepForRefresh(this, [this] { writeTexts(); });
}

void settingsEngine::onStart() {
  setShown(panelSettings, false);
  // Brings the scene in line with the stored choice at start, before the player has touched the
  // panel.
  applyMotion();
}

void settingsEngine::actionOpenSettings() {
  playClickSound();
  // Rewritten at each opening, so the rows match the stored choices even if these changed while
  // the panel was closed.
  writeTexts();
  setShown(panelSettings, true);
  // The panel is shown first, then the focus moves to its first switch; closing hands the focus
  // back to buttonSettings.
  core::scenes().moveFocus(buttonMusic);
}

void settingsEngine::actionCloseSettings() {
  playClickSound();
  setShown(panelSettings, false);
  core::scenes().moveFocus(buttonSettings);
}

void settingsEngine::actionMusic() {
  progress::setMusicOn(!progress::musicOn());
  // Takes no argument and works from the stored choices, so the new value has to be stored before
  // this call.
  progress::applySoundChoices();
  playClickSound();
  writeTexts();
}

void settingsEngine::actionEffects() {
  progress::setEffectsOn(!progress::effectsOn());
  progress::applySoundChoices();
  playClickSound();  // heard only when the effects are now on: the player hears what they chose
  writeTexts();
}

void settingsEngine::actionLanguage() {
  playClickSound();
  progress::setLanguageChoice(nextLanguage(progress::languageChoice()));
  localization::refreshTexts();  // this panel's rows too
}

void settingsEngine::actionMotion() {
  playClickSound();
  progress::setReducedMotion(!progress::reducedMotion());
  // Reads the stored choice back, so it must follow setReducedMotion.
  applyMotion();
  writeTexts();
}

void settingsEngine::writeTexts() {
  setText(textTitle, word("settings"));
  setText(textMusic, row("music", progress::musicOn()));
  setText(textEffects, row("effects", progress::effectsOn()));
  setText(textLanguage, word("language") + ": " + languageName(shownChoice()));
  setText(textMotion, row("motion", progress::reducedMotion()));
  setText(textClose, word("close"));
}

void settingsEngine::applyMotion() {
  const bool calm = progress::reducedMotion();
  for (core::Object* o : pictures)
    if (o)
      if (auto* p = o->getComponent<objPicture>()) p->setHoldStill(calm);
}

void settingsEngine::playClickSound() { soundsEngine::Play(Sound::menu); }

core::ClassInfo settingsEngine::describe() {
  return core::describe<settingsEngine>("settingsEngine")
      .field("panelSettings", &settingsEngine::panelSettings)
      .field("buttonSettings", &settingsEngine::buttonSettings)
      .field("buttonMusic", &settingsEngine::buttonMusic)
      .widget("textTitle", &settingsEngine::textTitle)
      .widget("textMusic", &settingsEngine::textMusic)
      .widget("textEffects", &settingsEngine::textEffects)
      .widget("textLanguage", &settingsEngine::textLanguage)
      .widget("textMotion", &settingsEngine::textMotion)
      .widget("textClose", &settingsEngine::textClose)
      .field("pictures", &settingsEngine::pictures)
      .op("actionOpenSettings", &settingsEngine::actionOpenSettings)
      .op("actionCloseSettings", &settingsEngine::actionCloseSettings)
      .op("actionMusic", &settingsEngine::actionMusic)
      .op("actionEffects", &settingsEngine::actionEffects)
      .op("actionLanguage", &settingsEngine::actionLanguage)
      .op("actionMotion", &settingsEngine::actionMotion);
}
