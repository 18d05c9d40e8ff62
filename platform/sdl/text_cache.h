#pragma once
// Texts as textures: the bold font opened once per pixel size, each text laid out (wrapped and
// aligned) and rendered once in white, then tinted by the renderer at every draw. Both caches
// are bounded, the texts by count and by bytes of pixels; the least recently drawn go first.
#include <SDL.h>

#include <string>

#include "core/draw.h"
#include "platform/sdl/lru_cache.h"
#include "platform/sdl/sdl_handles.h"

namespace platform_sdl {

class TextCache {
 public:
  struct Block {
    TexturePtr texture;  // white on transparent; empty when there is nothing to draw
    int w = 0, h = 0;
  };

  TextCache(SDL_Renderer* renderer, std::string fontPath, std::size_t capacity = 256);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // The text at a font of pixelSize, wrapped to wrapWidth pixels, each line aligned within the
  // block. nullptr when the font cannot be opened or the text renders to nothing.
  const Block* get(const std::string& text, int pixelSize, int wrapWidth, core::Align align);
  // The width in pixels of `text` on one line at a font of pixelSize; 0 when it cannot tell.
  int measure(const std::string& text, int pixelSize);
  void clear();
  // Bytes of text pixels kept at most beyond what the current frame draws (0: no bound but the
  // count). The renderer sets it from the output's size.
  void setBudget(std::size_t bytes) { blocks_.setBudget(bytes); }
  // A new frame begins: what the frame before drew may go again when over the bounds.
  void nextFrame() {
    blocks_.nextRound();
    fonts_.nextRound();
  }
  std::size_t cost() const { return blocks_.cost(); }

 private:
  TTF_Font* font(int pixelSize);
  Block render(const std::string& text, int pixelSize, int wrapWidth, core::Align align);

  // The largest font file read (a full font with every script is a few MiB).
  static constexpr std::size_t kMaxFontBytes = 64 * 1024 * 1024;

  SDL_Renderer* renderer_;
  std::string fontPath_;
  bool ttfStarted_ = false;
  bool fontBroken_ = false;
  bool fontRead_ = false;
  std::string fontBytes_;  // the font file, which every open size reads: outlives fonts_
  LruCache<int, FontPtr> fonts_{16};
  LruCache<std::string, Block> blocks_;
};

}  // namespace platform_sdl
