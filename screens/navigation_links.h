#pragma once
// Buttons that only move between screens or open a store page, bound straight to the
// navigation operations (a screen without a controller of its own uses these).
#include "core/component.h"
#include "core/reflect.h"

class navigationLinks : public core::Component {
 public:
  void actionGoHome();
  void actionStartNewGame();
  void actionRate();
  void actionMoreGames();

  static core::ClassInfo describe();
};
