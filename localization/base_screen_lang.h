#pragma once
// Text binders given their text element directly. goScreenLang writes the text of its `value`
// key into the text element of its own object when it is created; a failure logs one
// "LL! lang: <key> ex: <failure>" line and leaves the scene's own text. It writes its text again
// when the player changes the language (localization::refreshTexts), shown or not.
#include <string>

#include "core/component.h"
#include "core/object.h"
#include "core/reflect.h"

class baseScreenLang : public core::Component {
 public:
  ~baseScreenLang() override;
  // Sets `text` to the text of `lang`. Never throws.
  void setTextUI(core::Text* text, const std::string& lang);
  // The text of `lang`; a failure reaches the caller.
  std::string getText(const std::string& lang);
};

class goScreenLang : public baseScreenLang {
 public:
  std::string value;  // the key, set in the scene; empty when the scene sets none

  void onCreate() override;
  static core::ClassInfo describe();
};
