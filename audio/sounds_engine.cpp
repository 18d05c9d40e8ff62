/*
 * Effects share one audio source, taken in onStart; a request before that is dropped silently.
 */
#include "audio/sounds_engine.h"

#include <string>

#include "core/trace.h"

void soundsEngine::onCreate() { claimSingleton(); }

void soundsEngine::onStart() {
  // A duplicate that lost the claim keeps audio null, so its PlaySound does nothing.
  if (registered()) audio = gameObject().audioSource();
}

void soundsEngine::PlaySound(Sound sound) {
  if (sound == Sound::none || !audio || gameObject().destroyed()) return;
  const auto index = static_cast<std::size_t>(sound);
  // A scene that supplies fewer clips than effects: the missing ones stay silent.
  if (index >= soundToPlay.size()) return;
  // Traced only after the checks above, so a dropped request leaves no trace.
  core::trace("sound", std::to_string(static_cast<int>(sound)));
  audio->playOneShot(soundToPlay[index], volume);
}

core::ClassInfo soundsEngine::describe() {
  return core::describe<soundsEngine>("soundsEngine")
      .field("soundToPlay", &soundsEngine::soundToPlay)
      .field("volume", &soundsEngine::volume);
}
