#include "core/trace.h"
#include "platform/sdl/audio.h"

namespace platform_sdl {

void NullAudio::playMusic(const core::Clip& clip, bool, float) {
  if (clip) core::trace("music", clip.name);
}

void NullAudio::setMasterVolume(float volume) {
  master_ = clampVolume(volume);
  core::trace("volume", volumeText(master_));
}

}  // namespace platform_sdl
