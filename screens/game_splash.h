#pragma once
// The splash: counts the launch, shows itself for two seconds, starts the music and opens the
// menu.
#include "core/component.h"
#include "core/reflect.h"

class gameSplash : public core::Component {
 public:
  core::Object* bgSound = nullptr;  // the music carrier's inactive object

  void onStart() override;
  core::Sequence splashs();

  static core::ClassInfo describe();
};
