#pragma once
// A decoration that sounds its own clip when a body whose name starts with one of its prefixes
// bumps into it. Its object carries the audio source the clip plays on.
#include <string>
#include <vector>

#include "core/component.h"
#include "core/reflect.h"

class hitObjSound : public core::Component {
 public:
  std::vector<std::string> items;  // name prefixes; "" matches every body
  core::Clip soundToPlay;
  float volume = 0.0f;

  void onStart() override;
  void onContact(core::Object& other) override;

  static core::ClassInfo describe();

 private:
  core::AudioSource* audio = nullptr;  // taken on the first frame
};
