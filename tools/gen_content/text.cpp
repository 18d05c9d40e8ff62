/*
 * Turns strings into cropped coverage masks with SDL_ttf and paints them on a canvas. Font::render
 * keeps finished masks in a cache under one lock, and drawText asks it for a body mask and, if
 * wanted, a wider outline mask. drawText then layers shadow, outline and body from back to front.
 * Masks are shared and constant, so painting them needs no lock.
 */
#include "tools/gen_content/text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <stdexcept>

namespace gen {
namespace {

// Copies the alpha of a rendered line, cropped to the pixels that carry ink.
Mask cropAlpha(SDL_Surface* s) {
  // The box starts inside out, so the first inked pixel sets all four sides. If there is none, x1
  // stays at -1 and an empty mask is returned.
  int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
  auto alphaAt = [s](int x, int y) {
    const auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
    uint32_t px = reinterpret_cast<const uint32_t*>(row)[x];
    return static_cast<uint8_t>((px & s->format->Amask) >> s->format->Ashift);
  };
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x)
      if (alphaAt(x, y)) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  Mask m;
  if (x1 < 0) return m;
  m.w = x1 - x0 + 1;
  m.h = y1 - y0 + 1;
  m.alpha.resize(static_cast<size_t>(m.w) * m.h);
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x) m.alpha[static_cast<size_t>(y) * m.w + x] = alphaAt(x0 + x, y0 + y);
  return m;
}

}  // namespace

Font::Font(const std::string& path) {
  if (TTF_Init() != 0) throw std::runtime_error(std::string("cannot start the font renderer: ") + TTF_GetError());
  font_ = TTF_OpenFont(path.c_str(), 48);
  if (!font_) {
    // The message is copied before the library shuts down. The destructor does not run when a
    // constructor throws, so TTF_Quit has to be called here.
    std::string why = TTF_GetError();
    TTF_Quit();
    throw std::runtime_error("cannot open font " + path + ": " + why);
  }
}

Font::~Font() {
  TTF_CloseFont(font_);
  TTF_Quit();
}

std::shared_ptr<const Mask> Font::render(const std::string& text, int size, int outline) const {
  // The lock covers the whole rendering, not just the cache, because size and outline are settings
  // of the one shared font_.
  std::lock_guard lock(mutex_);
  auto key = std::make_tuple(text, size, outline);
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  TTF_SetFontSize(font_, size);
  TTF_SetFontOutline(font_, outline);
  SDL_Surface* s = TTF_RenderUTF8_Blended(font_, text.c_str(), SDL_Color{255, 255, 255, 255});
  TTF_SetFontOutline(font_, 0);
  if (!s) throw std::runtime_error("cannot render text \"" + text + "\": " + TTF_GetError());
  SDL_LockSurface(s);
  auto mask = std::make_shared<const Mask>(cropAlpha(s));
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  cache_.emplace(key, mask);
  return mask;
}

Box drawText(Canvas& canvas, const Font& font, const std::string& text, Vec2 centre, const TextStyle& fitted) {
  TextStyle style = fitted;
  auto body = font.render(text, style.size);
  // The size drops in steps of 4, counting the outline on both sides. From 48 it tries 44, 40 and
  // so on, and stops at 8 even if the text is still too wide.
  while (style.maxWidth > 0 && style.size > 8 && body->w + 2 * style.outline > style.maxWidth)
    body = font.render(text, style.size -= 4);
  int x = static_cast<int>(std::lround(centre.x - body->w / 2.0f));
  int y = static_cast<int>(std::lround(centre.y - body->h / 2.0f));
  if (style.outline > 0) {
    // The outline mask is larger than the body, so it is centred by its own size to stay even
    // around the letters.
    auto ring = font.render(text, style.size, style.outline);
    int ox = static_cast<int>(std::lround(centre.x - ring->w / 2.0f));
    int oy = static_cast<int>(std::lround(centre.y - ring->h / 2.0f));
    if (style.shadow > 0) {
      int s = static_cast<int>(style.shadow);
      canvas.fillMask(*ring, ox + s, oy + s, solid(Color{0, 0, 0, 0.45f}));
    }
    canvas.fillMask(*ring, ox, oy, solid(style.outlineColor));
  } else if (style.shadow > 0) {
    int s = static_cast<int>(style.shadow);
    canvas.fillMask(*body, x + s, y + s, solid(Color{0, 0, 0, 0.45f}));
  }
  canvas.fillMask(*body, x, y,
                  linear({0, static_cast<float>(y)}, style.fill, {0, static_cast<float>(y + body->h)}, style.bottomFill));
  // The returned box covers the body alone, without outline or shadow.
  return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + body->w), static_cast<float>(y + body->h)};
}

}  // namespace gen
