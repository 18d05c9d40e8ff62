#pragma once
// The music carrier: its object's audio source plays the music (set in the scene); the
// component only keeps that object alive across scene loads, once.
#include "core/component.h"
#include "core/reflect.h"

class bgSound : public core::Component, public core::PersistentSingleton<bgSound> {
 public:
  // instance and Instance() come from PersistentSingleton.
  void onCreate() override;

  static core::ClassInfo describe();
};
