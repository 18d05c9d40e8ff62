/*
 * The desktop's answers: roster and scenes are checked at the start, sound waits for the first
 * frame, and loopWindow blocks its caller until a turn returns false.
 */
#include "app/platform_parts.h"

#include "platform/sdl/resources.h"

namespace app {

std::unique_ptr<core::Resources> makeResources(const std::string& packDir, const std::string& gameContentDir) {
  return std::make_unique<platform_sdl::SdlResources>(packDir, gameContentDir);
}

bool checksRosterAtStart() { return true; }

bool checksScenesAtStart() { return true; }

bool opensSoundAfterFirstFrame() { return true; }

void loopWindow(std::function<Game*()>, std::function<bool(bool mayWait)> turn) {
  while (turn(true)) {
  }
}

}  // namespace app
