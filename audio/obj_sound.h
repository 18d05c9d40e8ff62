#pragma once
// A decoration that plays one of the game's effects through the sound player when a ball (a body
// whose name starts with "BALL_") bumps into it.
#include "core/component.h"
#include "core/reflect.h"
#include "core/types.h"

class objSound : public core::Component {
 public:
  Sound enumSound = Sound::menu;

  void onContact(core::Object& other) override;

  static core::ClassInfo describe();
};
