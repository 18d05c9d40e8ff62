/*
 * Plays nothing and writes to the trace what was asked for; the master volume is clamped first and
 * traced as clamped.
 */
#include "core/trace.h"
#include "platform/sdl/audio.h"

namespace platform_sdl {

// A clip that tests false leaves no line.
void NullAudio::playMusic(const core::Clip& clip, bool, float) {
  if (clip) core::trace("music", clip.name);
}

void NullAudio::setMasterVolume(float volume) {
  master_ = clampVolume(volume);
  core::trace("volume", volumeText(master_));
}

void NullAudio::setMusicOn(bool on) { core::trace("volume", on ? "music 1" : "music 0"); }
void NullAudio::setEffectsOn(bool on) { core::trace("volume", on ? "effects 1" : "effects 0"); }

}  // namespace platform_sdl
