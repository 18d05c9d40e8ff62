#pragma once
// languageManager: the persistent singleton that holds the English and Turkish text tables and
// answers with the text of a key in the device's language. The tables are built once, when the
// first component is created, and never change; a later one removes itself.
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/component.h"
#include "core/reflect.h"

namespace localization {

// A lookup of a key the chosen table does not hold. The message names no key: the binders'
// log lines are meant to name neither the object nor the key.
class KeyNotFound : public std::out_of_range {
 public:
  KeyNotFound() : std::out_of_range("the given key is not in the text table") {}
};

using TextTable = std::map<std::string, std::string>;

// Whether the game speaks Turkish now: the player's language setting (progress/player_settings.h)
// when it names one, else the device's system language. Read at every call.
bool turkishChosen();

// Writes the texts of every live binder again, in the language chosen now (after the player
// changed the language setting). A binder joins when it is created and leaves when it ends;
// anything else that writes words (a controller's own label) may join the same way.
void keepForRefresh(const core::Component* owner, std::function<void()> rewrite);
void forgetForRefresh(const core::Component* owner);
void refreshTexts();

}  // namespace localization

class languageManager : public core::Component, public core::PersistentSingleton<languageManager> {
 public:
  // instance and Instance() come from PersistentSingleton.
  std::unique_ptr<localization::TextTable> enDic;  // empty until the component is created
  std::unique_ptr<localization::TextTable> trDic;

  void onCreate() override;

  // The text of `key` in the chosen language (turkishChosen(), read at every call): Turkish
  // tables for Turkish, English for every other language. Keys match exactly. Throws
  // localization::KeyNotFound for a key the chosen table lacks (no fallback, no default), and
  // std::logic_error before the tables are built.
  const std::string& GetText(const std::string& key) const;

  static core::ClassInfo describe();

 private:
  void createLanguage();
};
