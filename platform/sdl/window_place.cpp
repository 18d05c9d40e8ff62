#include "platform/sdl/window_place.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/sdl/small_file.h"

namespace platform_sdl {
namespace {

constexpr long kMostBytes = 4096;      // a place takes five short lines
constexpr int kFarthest = 1'000'000;   // screen coordinates beyond this are no screen's
constexpr int kLargest = 32768;        // no display is wider or taller
constexpr int kVisibleTop = 64;        // this much of the top edge on a display: it can be dragged

bool parseInt(const std::string& text, int low, int high, int& out) {
  if (text.empty() || text.size() > 8) return false;
  std::size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  long v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
  }
  if (text[0] == '-') v = -v;
  if (v < low || v > high) return false;
  out = static_cast<int>(v);
  return true;
}

// A word of the file as the message shows it: control bytes spelt out (a damaged file must not
// drive the player's terminal), and at most 40 bytes of it.
std::string shown(const std::string& word) {
  std::string out;
  for (std::size_t i = 0; i < word.size() && i < 40; ++i) {
    const unsigned char c = static_cast<unsigned char>(word[i]);
    if (c < 0x20 || c == 0x7f) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02x", c);
      out += esc;
    } else {
      out += word[i];
    }
  }
  if (word.size() > 40) out += "...";
  return out;
}

}  // namespace

SDL_Rect portraitFit(const SDL_Rect& area) {
  // Height first: h = 16/9 w, in whole pixels, the width rounded down.
  int h = area.h;
  int w = h * 9 / 16;
  if (w > area.w) {
    w = area.w;
    h = w * 16 / 9;
  }
  w = std::max(w, kMinWindowWidth);
  h = std::max(h, kMinWindowHeight);
  return SDL_Rect{area.x + (area.w - w) / 2, area.y + (area.h - h) / 2, w, h};
}

std::optional<WindowPlace> readWindowPlace(const std::string& file, std::string* problem) {
  const auto fail = [&](const std::string& why) -> std::optional<WindowPlace> {
    if (problem) *problem = file + " " + why;
    return std::nullopt;
  };
  struct stat st{};
  if (::stat(file.c_str(), &st) != 0) {
    if (errno == ENOENT) return std::nullopt;  // the first launch
    return fail(std::string("cannot be read (") + std::strerror(errno) + ")");
  }
  if (!S_ISREG(st.st_mode)) return fail("is not a regular file");
  if (st.st_size > kMostBytes) return fail("is too large to be a window's place");
  std::ifstream in(file);
  if (!in) return fail("cannot be read");
  std::map<std::string, std::string> values;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string key, value, more;
    if (!(words >> key >> value) || (words >> more))
      return fail("line " + std::to_string(number) + " is not <key> <number>");
    if (!values.emplace(key, value).second) return fail("names " + shown(key) + " twice");
  }
  WindowPlace p;
  int fullscreen = 0;
  const struct {
    const char* key;
    int low, high;
    int* out;
  } fields[] = {{"x", -kFarthest, kFarthest, &p.x},          {"y", -kFarthest, kFarthest, &p.y},
                {"width", kMinWindowWidth, kLargest, &p.w}, {"height", kMinWindowHeight, kLargest, &p.h},
                {"fullscreen", 0, 1, &fullscreen}};
  for (const auto& f : fields) {
    const auto it = values.find(f.key);
    if (it == values.end()) return fail(std::string("has no ") + f.key);
    if (!parseInt(it->second, f.low, f.high, *f.out))
      return fail(std::string("has a ") + f.key + " of '" + shown(it->second) + "', not a number from " +
                  std::to_string(f.low) + " to " + std::to_string(f.high));
    values.erase(it);
  }
  // Not in the files of older versions: absent, the window was not maximised.
  if (const auto it = values.find("maximized"); it != values.end()) {
    int maximized = 0;
    if (!parseInt(it->second, 0, 1, maximized))
      return fail("has a maximized of '" + shown(it->second) + "', not a number from 0 to 1");
    p.maximized = maximized == 1;
    values.erase(it);
  }
  if (!values.empty()) return fail("names " + shown(values.begin()->first) + ", which is not a window's");
  p.fullscreen = fullscreen == 1;
  return p;
}

bool writeWindowPlace(const std::string& file, const WindowPlace& place, std::string* why) {
  std::ostringstream text;
  text << "# Pitch Quiz: where the window was when the game last closed\n"
        << "x " << place.x << "\ny " << place.y << "\nwidth " << place.w << "\nheight " << place.h
        << "\nfullscreen " << (place.fullscreen ? 1 : 0) << "\nmaximized " << (place.maximized ? 1 : 0) << "\n";
  return writeFileWhole(file, text.str(), why);
}

std::optional<WindowPlace> placeOnDisplays(const WindowPlace& saved, const std::vector<SDL_Rect>& usable) {
  const SDL_Rect top{saved.x, saved.y, saved.w, 1};
  for (const SDL_Rect& area : usable) {
    SDL_Rect shown;
    if (!SDL_IntersectRect(&top, &area, &shown) || shown.w < std::min(kVisibleTop, saved.w)) continue;
    WindowPlace p = saved;
    if (p.w > area.w || p.h > area.h) {  // a smaller display now: the largest window it holds
      const SDL_Rect fit = portraitFit(area);
      p.w = fit.w;
      p.h = fit.h;
    }
    // Kept whole on that display where it fits.
    p.x = std::clamp(p.x, area.x, std::max(area.x, area.x + area.w - p.w));
    p.y = std::clamp(p.y, area.y, std::max(area.y, area.y + area.h - p.h));
    return p;
  }
  return std::nullopt;
}

}  // namespace platform_sdl
