#pragma once
// languageManager: the persistent singleton that holds the game's text table (each key's English
// words) and answers with the text of a key in the language chosen now, from that language's
// catalogue (localization/catalogues.h). The table is built once, when the first component is
// created, and never changes; a later one removes itself.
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
  std::unique_ptr<localization::TextTable> enDic;  // key -> English; empty until the component is created

  void onCreate() override;

  // The text of `key` in the chosen language (localization::chosenLanguage(), read at every
  // call); English where its catalogue has no translation. Keys match exactly. Throws
  // localization::KeyNotFound for a key the table lacks (no default), and std::logic_error
  // before the table is built.
  std::string GetText(const std::string& key) const;

  static core::ClassInfo describe();

 private:
  void createLanguage();
};
