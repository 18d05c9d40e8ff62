/*
 * Turns draw lists into SDL calls. Both ways of drawing a list first bring the caches up to the
 * output's size, then clip to the canvas and paint the items in list order, so later ones cover
 * earlier ones. Placing an item (choosing its texture and output rectangle) is kept apart from
 * painting it, and measuring an item's extent uses the same placing, so the two agree. Offscreen
 * pictures take the same path over a software renderer, and the surface is then handed to
 * writePicture.
 */
#include "platform/sdl/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "build_settings.h"
#include "platform/sdl/downscale.h"
#include "platform/sdl/picture_writer.h"

namespace platform_sdl {

// Target and files are kept as plain pointers, not owned, so both must outlive the renderer.
Renderer::Renderer(SDL_Renderer* target, const MediaFiles* files)
    : target_(target), files_(files), images_(target), texts_(target, build_settings::fontPath) {}

Letterbox Renderer::letterbox() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(target_, &w, &h);
  return Letterbox(w, h);
}

// Comes before any cache lookup in draw, drawWithin and extent, so a text rendered for an earlier
// output size is not used again. The remembered size starts at 0x0, so the first real size also
// sets the caches' limits.
Letterbox Renderer::takeOutputSize() {
  const Letterbox box = letterbox();
  if (box.outputWidth() != lastW_ || box.outputHeight() != lastH_) {
    texts_.clear();  // texts are rendered at output pixel sizes, which just changed
    images_.setOutputSize(box.outputWidth(), box.outputHeight());
    // Texts take little room beside pictures: a quarter of a screen's worth of pixels holds every
    // text of a few screens (the game screen's are under a tenth), and a run through the roster
    // sheds the names of past questions.
    texts_.setBudget(static_cast<std::size_t>(box.outputWidth()) * static_cast<std::size_t>(box.outputHeight()));
    lastW_ = box.outputWidth();
    lastH_ = box.outputHeight();
  }
  return box;
}

void Renderer::draw(const core::DrawList& list, std::size_t from, std::size_t to, bool clear) {
  const Letterbox box = takeOutputSize();
  SDL_RenderSetClipRect(target_, nullptr);
  if (clear) {
    SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(target_, 0, 0, 0, 255);
    SDL_RenderClear(target_);
  }

  // Nothing is drawn into the bars, whatever the rects say.
  const SDL_Rect area = box.canvasArea();
  SDL_RenderSetClipRect(target_, &area);
  // Looked up once per draw, so all items of one draw take their sprites from the same files.
  const MediaFiles* files = files_ ? files_ : currentMediaFiles();
  // `to` may lie past the end of the list; drawing then stops at the last item.
  for (std::size_t i = from; i < to && i < list.size(); ++i) {
    const core::DrawItem& item = list[i];
    switch (item.kind) {
      case core::DrawItem::Kind::fill: fill(item, box); break;
      case core::DrawItem::Kind::image: image(item, box, files); break;
      case core::DrawItem::Kind::text: text(item, box); break;
    }
  }
  SDL_RenderSetClipRect(target_, nullptr);
}

void Renderer::drawWithin(const core::DrawList& list, const SDL_Rect& area) {
  const Letterbox box = takeOutputSize();
  const SDL_Rect canvas = box.canvasArea();
  SDL_Rect clip;
  // An area wholly outside the canvas leaves the output untouched.
  if (!SDL_IntersectRect(&area, &canvas, &clip)) return;
  SDL_RenderSetClipRect(target_, &clip);
  SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(target_, 0, 0, 0, 255);
  // A filled rectangle rather than SDL_RenderClear, which ignores the clip and would wipe the
  // whole output.
  SDL_RenderFillRect(target_, &clip);
  const MediaFiles* files = files_ ? files_ : currentMediaFiles();
  for (const core::DrawItem& item : list) {
    switch (item.kind) {
      case core::DrawItem::Kind::fill: fill(item, box); break;
      case core::DrawItem::Kind::image: image(item, box, files); break;
      case core::DrawItem::Kind::text: text(item, box); break;
    }
  }
  SDL_RenderSetClipRect(target_, nullptr);
}

Renderer::Extent Renderer::extent(const core::DrawItem& item) {
  const Letterbox box = takeOutputSize();
  Extent e;
  switch (item.kind) {
    case core::DrawItem::Kind::fill:
      if (item.color.a != 0) e.rect = box.toOutput(item.rect);
      break;
    case core::DrawItem::Kind::image: {
      SDL_Texture* t = nullptr;
      const SDL_Rect r = placeImage(item, box, files_ ? files_ : currentMediaFiles(), &t);
      if (!t) break;
      int w = 0, h = 0;
      SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
      e.rect = r;
      // A cover picture is compared by its whole texture, before any crop: a 120x100 texture in a
      // 100x100 place counts as stretched.
      e.stretched = w != r.w || h != r.h;
      break;
    }
    case core::DrawItem::Kind::text: {
      const TextCache::Block* b = nullptr;
      const SDL_Rect r = placeText(item, box, &b);
      if (b) e.rect = r;
      break;
    }
  }
  // Every empty result takes one form, all zeros, whatever position the item had.
  if (e.rect.w <= 0 || e.rect.h <= 0) e.rect = SDL_Rect{0, 0, 0, 0};
  return e;
}

void Renderer::fill(const core::DrawItem& item, const Letterbox& box) {
  if (item.color.a == 0) return;
  const SDL_Rect r = box.toOutput(item.rect);
  // Clearing leaves the blend mode at none, so it is set again here; otherwise a translucent fill
  // would replace what lies under it.
  SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(target_, item.color.r, item.color.g, item.color.b, item.color.a);
  SDL_RenderFillRect(target_, &r);
}

SDL_Rect Renderer::placeImage(const core::DrawItem& item, const Letterbox& box, const MediaFiles* files,
                              SDL_Texture** texture) {
  *texture = nullptr;
  if (item.sprite.empty() || item.color.a == 0) return {};
  const SDL_Rect r = box.toOutput(item.rect);
  if (r.w <= 0 || r.h <= 0) return {};
  *texture = images_.get(item.sprite, files, r.w, r.h);
  // The rectangle is returned even when the cache gave no texture, so callers test the texture,
  // not the rectangle.
  return r;
}

void Renderer::image(const core::DrawItem& item, const Letterbox& box, const MediaFiles* files) {
  SDL_Texture* t = nullptr;
  const SDL_Rect r = placeImage(item, box, files, &t);
  if (!t) return;
  // Tint and alpha stay on a texture after the copy, and the cache may hand the same one to
  // several items, so both are set before every copy.
  SDL_SetTextureColorMod(t, item.color.r, item.color.g, item.color.b);
  SDL_SetTextureAlphaMod(t, item.color.a);
  if (!item.cover) {
    SDL_RenderCopy(target_, t, nullptr, &r);
    return;
  }
  int w = 0, h = 0;
  SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
  const PixelRect c = coverCrop(w, h, r.w, r.h);
  const SDL_Rect source{c.x, c.y, c.w, c.h};
  SDL_RenderCopy(target_, t, &source, &r);
}

SDL_Rect Renderer::placeText(const core::DrawItem& item, const Letterbox& box, const TextCache::Block** block) {
  *block = nullptr;
  if (item.text.empty() || item.color.a == 0) return {};
  int pixelSize = static_cast<int>(std::lround(item.fontSize * box.scale()));
  int wrap = static_cast<int>(std::lround(item.rect.w * box.scale()));
  // On a very small output a font size can round to 0, and the text is then left out.
  if (pixelSize < 1) return {};
  if (item.minFontSize > 0) {
    // One line, shrunk until it fits; a text too wide even at the smallest size wraps instead.
    const int smallest = std::max(1, static_cast<int>(std::lround(item.minFontSize * box.scale())));
    int width = texts_.measure(item.text, pixelSize);
    while (width > wrap && pixelSize > smallest) {
      // Jumps to the size the width suggests: at 40 pixels, 400 wide with 300 to fill, the next
      // try is 30. Widths don't shrink exactly in step with the size, so it is measured again;
      // taking at least one pixel off each time makes the loop end.
      pixelSize = std::max(smallest, std::min(pixelSize - 1, pixelSize * wrap / width));
      width = texts_.measure(item.text, pixelSize);
    }
    if (width <= wrap) wrap = 0;
  }
  // The block stays the cache's own, and a change of output size clears it, so the pointer is for
  // use at once, not for keeping.
  const TextCache::Block* b = texts_.get(item.text, pixelSize, wrap, item.align);
  if (!b) return {};
  *block = b;
  const SDL_Rect r = box.toOutput(item.rect);
  const int x = item.align == core::Align::left    ? r.x
                : item.align == core::Align::right ? r.x + r.w - b->w
                                                   : r.x + (r.w - b->w) / 2;
  // Centred vertically whatever the alignment: a block 60 high in a place 100 high starts 20 down,
  // and one taller than its place sticks out evenly above and below.
  return SDL_Rect{x, r.y + (r.h - b->h) / 2, b->w, b->h};
}

void Renderer::text(const core::DrawItem& item, const Letterbox& box) {
  const TextCache::Block* b = nullptr;
  const SDL_Rect dst = placeText(item, box, &b);
  if (!b) return;
  SDL_SetTextureColorMod(b->texture.get(), item.color.r, item.color.g, item.color.b);
  SDL_SetTextureAlphaMod(b->texture.get(), item.color.a);
  SDL_RenderCopy(target_, b->texture.get(), nullptr, &dst);
}

bool renderToFile(const core::DrawList& list, const std::string& file, int width, int height, std::string* error,
                  const MediaFiles* files) {
  // Only for failed SDL calls, since it adds SDL's last error; the argument checks write their own
  // messages.
  const auto fail = [&](const std::string& what) {
    if (error) *error = what + ": " + SDL_GetError();
    return false;
  };
  if (width < 1 || height < 1) {
    if (error) *error = "the picture needs a positive size";
    return false;
  }
  const auto endsWith = [&](const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    // The comparison is case-sensitive and needs something before the suffix, so "a.PNG" and a
    // bare ".png" are both refused.
    return file.size() > n && file.compare(file.size() - n, n, suffix) == 0;
  };
  const bool jpeg = endsWith(".jpg");
  if (!jpeg && !endsWith(".png")) {
    if (error) *error = file + ": a picture is written as .png or .jpg";
    return false;
  }
  // Declared before the renderer that draws into it, so an early return destroys the renderer
  // first.
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!surface) return fail("cannot make the picture");
  RendererPtr target(SDL_CreateSoftwareRenderer(surface.get()));
  if (!target) return fail("cannot draw offscreen");
  {
    Renderer renderer(target.get(), files);  // its textures go before the renderer they belong to
    renderer.draw(list);
    // SDL may hold draw calls back in a batch; flushing puts them into the surface's pixels before
    // these are written out.
    SDL_RenderFlush(target.get());
  }
  target.reset();
  // A JPEG is for a picture sent over the network (the page's launch picture): about a third of
  // the PNG's bytes, with no loss a player sees at quality 85.
  return writePicture(surface.get(), file, jpeg, error);
}

}  // namespace platform_sdl
