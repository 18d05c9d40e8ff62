#pragma once
// The sound-effect player: one persistent component whose own audio source plays every effect
// as a one-shot, so effects overlap instead of cutting each other.
#include <vector>

#include "core/component.h"
#include "core/reflect.h"
#include "core/types.h"

class soundsEngine : public core::Component, public core::PersistentSingleton<soundsEngine> {
 public:
  using Sound = ::Sound;

  std::vector<core::Clip> soundToPlay;  // one clip per Sound value 0..7
  float volume = 1.0f;

  // instance and Instance() come from PersistentSingleton.
  void onCreate() override;
  void onStart() override;

  void PlaySound(Sound sound);
  // PlaySound on the registered player; nothing before one exists.
  static void Play(Sound sound) {
    if (soundsEngine* player = Instance()) player->PlaySound(sound);
  }
  void PlayMenuSound() { PlaySound(Sound::menu); }
  void PlayCorrectSound() { PlaySound(Sound::correctAnswer); }
  void PlayWrongAnswerSound() { PlaySound(Sound::wrongAnswer); }
  void PlayHintSound() { PlaySound(Sound::hint); }
  void PlayCoinSound() { PlaySound(Sound::coin); }

  static core::ClassInfo describe();

 private:
  core::AudioSource* audio = nullptr;  // taken on the first frame
};
