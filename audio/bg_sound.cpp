#include "audio/bg_sound.h"

bgSound* bgSound::instance = nullptr;

bgSound::~bgSound() {
  if (instance == this) instance = nullptr;
}

void bgSound::onCreate() { core::claimSingleton(this, instance); }

core::ClassInfo bgSound::describe() { return core::describe<bgSound>("bgSound"); }
