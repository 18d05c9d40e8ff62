#pragma once
// What a frame shows, as a flat list in drawing order on the 1080x1920 reference canvas.
// The runtime produces it from the shown objects; overlays (ads, service screens) add theirs
// on top. The renderer draws the list and knows nothing of objects or services.
#include <cstdint>
#include <string>
#include <vector>

#include "core/input.h"

namespace core {

inline constexpr int kCanvasWidth = 1080;
inline constexpr int kCanvasHeight = 1920;

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  bool contains(float px, float py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

struct Color {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
};

enum class Align { left, center, right };

struct DrawItem {
  enum class Kind { fill, image, text } kind = Kind::fill;
  Rect rect;
  Color color;         // fill colour, image tint, or text colour
  std::string sprite;  // image: the sprite name
  std::string text;    // text: what to write, wrapped to rect.w
  float fontSize = 48; // text: in canvas pixels
  Align align = Align::center;
  // text: above 0, the text stays on one line and shrinks from fontSize down to this size to fit
  // rect.w; a text too wide even then wraps rather than being cut.
  float minFontSize = 0;
  // image: drawn with its shape kept, the centre part of the rect's shape filling the rect (a
  // photo of another shape is cropped, never squashed); false stretches it to the rect.
  bool cover = false;
};

using DrawList = std::vector<DrawItem>;

// Something drawn over the scene that may also take the pointer (an ad on screen, a service's
// own screen). Main thread only.
class Overlay {
 public:
  virtual ~Overlay() = default;
  virtual void draw(DrawList& out) = 0;
  // A press at canvas coordinates. True when the overlay took it (the scene below sees nothing).
  virtual bool press(float x, float y) = 0;
  // A key (Enter, Esc, Tab, a shortcut...). True when the overlay took it: one that covers the
  // screen takes every key, so nothing beneath it moves or presses.
  virtual bool key(const InputEvent&) { return false; }
  // True while the overlay covers the whole screen and wants frames (a countdown, say).
  virtual bool animating() const { return false; }
};

}  // namespace core
