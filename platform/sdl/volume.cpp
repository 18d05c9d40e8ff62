/*
 * Limits volumes to 0..1 (1.7 becomes 1) and writes them as short text, 0.50 as "0.5".
 */
#include <cstdio>

#include "platform/sdl/audio.h"

namespace platform_sdl {

std::string volumeText(float volume) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(volume));
  return buf;
}

float clampVolume(float volume) {
  if (!(volume > 0)) return 0;  // NaN lands here too
  return volume < 1 ? volume : 1;
}

}  // namespace platform_sdl
