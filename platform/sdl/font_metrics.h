#pragma once
// What the game's font can draw and how wide a line is, without a renderer: the content check
// uses it to refuse names that would show boxes or not fit their button. Widths are measured at
// the canvas size (a 1080-wide output), the size the scene files give.
#include <map>
#include <string>

#include "platform/sdl/sdl_handles.h"

namespace platform_sdl {

class FontMetrics {
 public:
  explicit FontMetrics(std::string fontPath);
  ~FontMetrics();
  FontMetrics(const FontMetrics&) = delete;
  FontMetrics& operator=(const FontMetrics&) = delete;

  // False, with the reason in error(), when the font library or the font would not open.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  // Whether the font has its own glyph for the character (else it draws a box).
  bool draws(char32_t c);
  // One line of UTF-8 text at a font size in pixels; 0 when it cannot be measured.
  int width(const std::string& line, int size);

 private:
  TTF_Font* font(int size);

  std::string path_, error_;
  bool started_ = false;
  std::map<int, FontPtr> fonts_;
};

}  // namespace platform_sdl
