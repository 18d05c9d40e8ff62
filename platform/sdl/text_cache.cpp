/*
 * Turns a text into a single white texture and keeps it for later draws. get() looks up a finished
 * block; on a miss it makes sure the font opens, then render() wraps the text, draws each line and
 * joins the lines on one surface that becomes the texture. Fonts sit in a cache of their own,
 * keyed by pixel size, and read from one shared copy of the font file. A failed start, read or
 * open sets fontBroken_, after which font() returns nothing.
 */
#include "platform/sdl/text_cache.h"

#include <algorithm>
#include <vector>

#include "core/content_file.h"
#include "core/trace.h"
#include "platform/sdl/text_layout.h"

namespace platform_sdl {

TextCache::TextCache(SDL_Renderer* renderer, std::string fontPath, std::size_t capacity)
    : renderer_(renderer), fontPath_(std::move(fontPath)), blocks_(capacity) {
  ttfStarted_ = TTF_Init() == 0;
  if (!ttfStarted_) {
    core::logError(std::string("RENDER: cannot start the font library: ") + TTF_GetError());
    fontBroken_ = true;
  }
}

TextCache::~TextCache() {
  // Fonts have to be closed while the font library still runs; left to the members' own
  // destruction, they would close after TTF_Quit().
  blocks_.clear();
  fonts_.clear();
  if (ttfStarted_) TTF_Quit();
}

// The font bytes and fontBroken_ stay, so sizes reopen from memory and a failure is not retried.
void TextCache::clear() {
  blocks_.clear();
  fonts_.clear();
}

TTF_Font* TextCache::font(int pixelSize) {
  if (fontBroken_) return nullptr;
  if (FontPtr* f = fonts_.find(pixelSize)) return f->get();
  // The file is read once, and every size is opened from memory: opened from the file, the font
  // library reads its tables and each glyph's outline in many small reads, which in a page are
  // calls out to the page's file system (a third of the first frame's text).
  if (!fontRead_) {
    fontRead_ = true;
    core::ContentFile file = core::readContentFile(fontPath_, kMaxFontBytes);
    if (!file.ok()) {
      core::logError("RENDER: cannot open the font " + fontPath_ + ": it " + file.why);
      fontBroken_ = true;
      return nullptr;
    }
    fontBytes_ = std::move(file.bytes);
  }
  // The 1 makes the font close the SDL_RWops with itself. The bytes are not copied, so fontBytes_
  // must not change while a font is open.
  FontPtr f(TTF_OpenFontRW(SDL_RWFromConstMem(fontBytes_.data(), static_cast<int>(fontBytes_.size())), 1, pixelSize));
  if (!f) {
    core::logError("RENDER: cannot open the font " + fontPath_ + ": " + TTF_GetError());
    fontBroken_ = true;  // said once; every text stays blank from here on
    return nullptr;
  }
  return fonts_.put(pixelSize, std::move(f)).get();
}

const TextCache::Block* TextCache::get(const std::string& text, int pixelSize, int wrapWidth, core::Align align) {
  pixelSize = std::max(pixelSize, 1);
  // The text comes last, so a '|' inside it cannot be confused with a separator.
  const std::string key = std::to_string(pixelSize) + '|' + std::to_string(wrapWidth) + '|' +
                          std::to_string(static_cast<int>(align)) + '|' + text;
  // A block without a texture is remembered too, which spares rendering a blank text again.
  if (Block* b = blocks_.find(key)) return b->texture ? b : nullptr;
  // Checked before render(), which relies on a font; a font failure is therefore not stored as a
  // block.
  if (!font(pixelSize)) return nullptr;
  Block rendered = render(text, pixelSize, wrapWidth, align);
  // Four bytes a pixel: a 200 by 50 block costs 40000, an empty one 0.
  const std::size_t cost = static_cast<std::size_t>(rendered.w) * static_cast<std::size_t>(rendered.h) * 4;
  Block& b = blocks_.put(key, std::move(rendered), cost);
  return b.texture ? &b : nullptr;
}

int TextCache::measure(const std::string& text, int pixelSize) {
  TTF_Font* f = font(std::max(pixelSize, 1));
  int w = 0, h = 0;
  if (!f || text.empty() || TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return 0;
  return w;
}

TextCache::Block TextCache::render(const std::string& text, int pixelSize, int wrapWidth, core::Align align) {
  TTF_Font* f = font(pixelSize);
  const auto measure = [f](const std::string& line) {
    int w = 0, h = 0;
    if (line.empty() || TTF_SizeUTF8(f, line.c_str(), &w, &h) != 0) return 0;
    return w;
  };
  const std::vector<std::string> lines = wrapText(text, wrapWidth, measure);
  const int lineSkip = TTF_FontLineSkip(f);

  std::vector<SurfacePtr> rendered;
  int width = 0;
  for (const std::string& line : lines) {
    SurfacePtr s(line.empty() ? nullptr : TTF_RenderUTF8_Blended(f, line.c_str(), SDL_Color{255, 255, 255, 255}));
    if (s) width = std::max(width, s->w);
    // An empty line keeps its null entry, so the index still gives the row.
    rendered.push_back(std::move(s));
  }
  const int height = lineSkip * static_cast<int>(lines.size());
  if (width == 0 || height == 0) return {};

  SurfacePtr block(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!block) return {};
  SDL_FillRect(block.get(), nullptr, SDL_MapRGBA(block->format, 255, 255, 255, 0));
  for (std::size_t i = 0; i < rendered.size(); ++i) {
    SDL_Surface* s = rendered[i].get();
    if (!s) continue;
    // In a block 200 wide, a line of 120 starts at 0, 80 or 40 for left, right or centre.
    const int x = align == core::Align::left ? 0 : align == core::Align::right ? width - s->w : (width - s->w) / 2;
    SDL_Rect dst{x, static_cast<int>(i) * lineSkip, s->w, s->h};
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);  // lines never overlap: copy their pixels as they are
    SDL_BlitSurface(s, nullptr, block.get(), &dst);
  }
  Block out;
  out.texture.reset(SDL_CreateTextureFromSurface(renderer_, block.get()));
  if (!out.texture) return {};
  SDL_SetTextureBlendMode(out.texture.get(), SDL_BLENDMODE_BLEND);
  out.w = width;
  out.h = height;
  return out;
}

}  // namespace platform_sdl
