#pragma once
// Text drawn with a TrueType font. One Font is shared by all workers: rendering is serialised
// and cached, drawing the resulting masks is not.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

#include "tools/gen_content/canvas.h"

typedef struct _TTF_Font TTF_Font;

namespace gen {

class Font {
 public:
  // Throws std::runtime_error naming the file when it cannot be opened.
  explicit Font(const std::string& path);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // The coverage of text at a pixel size, cropped to its inked pixels. With outline > 0 it is
  // the text grown by that many pixels on every side (for an outline drawn under the text).
  std::shared_ptr<const Mask> render(const std::string& text, int size, int outline = 0) const;

 private:
  TTF_Font* font_ = nullptr;
  mutable std::mutex mutex_;
  mutable std::map<std::tuple<std::string, int, int>, std::shared_ptr<const Mask>> cache_;
};

struct TextStyle {
  int size = 48;
  Color fill = {1, 1, 1, 1};
  Color bottomFill = {1, 1, 1, 1};  // the fill fades to this towards the bottom of the text
  int outline = 0;
  Color outlineColor = {0, 0, 0, 1};
  float shadow = 0;  // drop shadow offset in pixels
  int maxWidth = 0;  // > 0: the size shrinks until the text fits this wide
};

// Draws text with its inked box centred on centre; returns that box.
Box drawText(Canvas& canvas, const Font& font, const std::string& text, Vec2 centre, const TextStyle& style);

}  // namespace gen
