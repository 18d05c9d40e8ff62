/*
 * Builds a list of the compiled-in drivers that can show a window and hands it to SDL as a hint,
 * unless a driver is already named there.
 */
#include "platform/sdl/video_drivers.h"

#include <SDL.h>

namespace platform_sdl {

std::string visibleVideoDrivers(const std::vector<std::string>& compiled, bool waylandReachable) {
  std::string list;
  for (const std::string& name : compiled) {
    if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
    if (name == "wayland" && !waylandReachable) continue;
    if (!list.empty()) list += ',';
    list += name;
  }
  return list;
}

void limitToVisibleVideoDrivers() {
  // SDL_GetHint also sees the environment variable.
  if (const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER); named && *named) return;
  std::vector<std::string> compiled;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) compiled.emplace_back(SDL_GetVideoDriver(i));
  const char* runtimeDir = SDL_getenv("XDG_RUNTIME_DIR");
  const char* socket = SDL_getenv("WAYLAND_DISPLAY");
  // An absolute path in WAYLAND_DISPLAY names the socket by itself and needs no runtime dir.
  const bool wayland = (runtimeDir && *runtimeDir) || (socket && socket[0] == '/');
  const std::string list = visibleVideoDrivers(compiled, wayland);
  // An empty SDL_VIDEODRIVER would outrank an ordinary hint and mean "try them all".
  const SDL_HintPriority priority = SDL_getenv("SDL_VIDEODRIVER") ? SDL_HINT_OVERRIDE : SDL_HINT_NORMAL;
  // An empty hint would let SDL try every driver; "none" matches no driver, so starting video
  // fails and the caller hears of it.
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, list.empty() ? "none" : list.c_str(), priority);
}

}  // namespace platform_sdl
