#pragma once
// Which SDL video drivers the game may open its window with. SDL falls back on its own to drivers
// that show nothing (offscreen, dummy); a player with no display must hear that there is none,
// not get an invisible window. A driver the user names (SDL_VIDEODRIVER) is always taken.
#include <string>
#include <vector>

namespace platform_sdl {

// The drivers of `compiled` that show a window, comma-separated in SDL's order of preference.
// Wayland is left out when no compositor can be reached (no runtime dir for its socket).
std::string visibleVideoDrivers(const std::vector<std::string>& compiled, bool waylandReachable);

// Unless the user named a driver, limits SDL to the visible ones. Call before starting video.
void limitToVisibleVideoDrivers();

}  // namespace platform_sdl
