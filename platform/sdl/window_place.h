#pragma once
// Where the window opens: the largest portrait window the display's usable area holds, or the
// place, size, fullscreen and maximised state it had when the game last closed, kept in a small file of the data
// directory (window.txt). A saved place that no display shows any more, or a damaged file, gives
// the fitted window instead.
#include <SDL_rect.h>

#include <optional>
#include <string>
#include <vector>

namespace platform_sdl {

struct WindowPlace {
  int x = 0, y = 0;  // where the window's frame is (its inside, with no window manager)
  int w = 0, h = 0;  // the size of the window's inside
  bool fullscreen = false;
  bool maximized = false;  // x, y, w and h are then where it goes back to when restored
  bool operator==(const WindowPlace&) const = default;
};

// The smallest window the game allows, an eighth of the canvas each way.
inline constexpr int kMinWindowWidth = 135, kMinWindowHeight = 240;

// The largest window of the canvas's shape (9:16) inside an area of areaW x areaH, never below
// the smallest window.
SDL_Rect portraitFit(const SDL_Rect& area);

// Reads a saved place. nullopt when there is none; when the file is there but cannot be used,
// also says why in `problem`.
std::optional<WindowPlace> readWindowPlace(const std::string& file, std::string* problem);
// Writes it whole or not at all (a new file renamed over the old). False, with why, on failure.
bool writeWindowPlace(const std::string& file, const WindowPlace& place, std::string* why);

// Where a saved window opens among displays of these usable areas: as it was when its top edge
// (where it is dragged) is on one of them, made smaller where that display cannot hold it whole;
// nullopt when no display shows it.
std::optional<WindowPlace> placeOnDisplays(const WindowPlace& saved, const std::vector<SDL_Rect>& usable);

}  // namespace platform_sdl
