#pragma once
// Text binders that write the localized words into a screen's text elements, found by object
// name (a shown one first, else a hidden one), when the binder is created. Each screen's binder
// carries a fixed table of object names and keys; a row that fails (no object of that name, no
// text element, no text manager, a key the tables lack) logs one "SS! ex: " line and leaves the
// scene's own text, and the next row is still applied. A binder writes its rows again when the
// player changes the language (localization::refreshTexts), hidden panels' texts too.
#include <string>

#include "core/component.h"
#include "core/reflect.h"

class screenLang : public core::Component {
 public:
  ~screenLang() override;
  // Sets the text of the object named `go` to the text of `lang`. Never throws.
  void setTextUI(const std::string& go, const std::string& lang);
};

// The menu scene.
class mainScreenLang : public screenLang {
 public:
  void onCreate() override;
  static core::ClassInfo describe();

 private:
  void setLanguage();
};

// The game scene.
class gameScreenLang : public screenLang {
 public:
  void onCreate() override;
  static core::ClassInfo describe();

 private:
  void setLanguage();
};

// The winner panel (inside the game scene, inactive until a win: its binder runs when the
// panel first shows).
class winnerScreenLang : public screenLang {
 public:
  void onCreate() override;
  static core::ClassInfo describe();

 private:
  void setLanguage();
};
