/*
 * Answers both questions through SDL_ttf fonts opened on first use, one for each size, and kept in
 * a map until destruction.
 */
#include "platform/sdl/font_metrics.h"

namespace platform_sdl {

FontMetrics::FontMetrics(std::string fontPath) : path_(std::move(fontPath)) {
  started_ = TTF_Init() == 0;  // counted: the renderer's own start and quit are not disturbed
  // This trial open stays in the map, and draws() later uses the same size.
  if (!started_) error_ = std::string("cannot start the font library: ") + TTF_GetError();
  else if (!font(32)) error_ = "cannot open the font " + path_ + ": " + TTF_GetError();
}

FontMetrics::~FontMetrics() {
  // The fonts must close before TTF_Quit, which may shut the library down under them.
  fonts_.clear();
  if (started_) TTF_Quit();
}

TTF_Font* FontMetrics::font(int size) {
  if (!started_) return nullptr;
  auto it = fonts_.find(size);
  if (it == fonts_.end()) {
    FontPtr f(TTF_OpenFont(path_.c_str(), size));
    if (!f) return nullptr;
    it = fonts_.emplace(size, std::move(f)).first;
  }
  return it->second.get();
}

bool FontMetrics::draws(char32_t c) {
  TTF_Font* f = font(32);
  return f && TTF_GlyphIsProvided32(f, static_cast<Uint32>(c)) != 0;
}

int FontMetrics::width(const std::string& line, int size) {
  // A size below 1 is measured as 1.
  TTF_Font* f = font(size < 1 ? 1 : size);
  int w = 0, h = 0;
  if (!f || line.empty() || TTF_SizeUTF8(f, line.c_str(), &w, &h) != 0) return 0;
  return w;
}

}  // namespace platform_sdl
