#include "platform/sdl/backdrop.h"

namespace platform_sdl {
namespace {

// A backdrop of fewer items saves little and would be remade at every change.
constexpr std::size_t kMinItems = 2;

std::size_t sharedPrefix(const core::DrawList& a, const core::DrawList& b) {
  std::size_t n = 0;
  while (n < a.size() && n < b.size() && sameItem(a[n], b[n])) ++n;
  return n;
}

}  // namespace

bool sameItem(const core::DrawItem& a, const core::DrawItem& b) {
  return a.kind == b.kind && a.rect.x == b.rect.x && a.rect.y == b.rect.y && a.rect.w == b.rect.w &&
         a.rect.h == b.rect.h && a.color.r == b.color.r && a.color.g == b.color.g && a.color.b == b.color.b &&
         a.color.a == b.color.a && a.fontSize == b.fontSize && a.minFontSize == b.minFontSize &&
         a.align == b.align && a.sprite == b.sprite && a.text == b.text;
}

void Backdrop::forget() {
  texture_.reset();
  items_.clear();
}

bool Backdrop::rebuild(SDL_Renderer* target, Renderer& renderer, const core::DrawList& list, std::size_t count, int w,
                       int h) {
  forget();
  TexturePtr t(SDL_CreateTexture(target, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h));
  if (!t || SDL_SetRenderTarget(target, t.get()) != 0) return false;  // no target textures: draw it all
  renderer.draw(list, 0, count, true);
  SDL_SetRenderTarget(target, nullptr);
  SDL_SetTextureBlendMode(t.get(), SDL_BLENDMODE_NONE);
  texture_ = std::move(t);
  items_.assign(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(count));
  w_ = w;
  h_ = h;
  return true;
}

void Backdrop::draw(SDL_Renderer* target, Renderer& renderer, const core::DrawList& list,
                    const core::DrawList& previous) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(target, &w, &h);
  bool fits = texture_ && w == w_ && h == h_ && items_.size() < list.size() &&
              sharedPrefix(list, items_) == items_.size();
  // Made again when it no longer fits, or when more of the frame has stood still than it holds
  // (the first frames of a new screen share only their background with the screen before).
  const std::size_t still = sharedPrefix(list, previous);
  if (!fits || still > items_.size()) {
    fits = still >= kMinItems && still < list.size() && rebuild(target, renderer, list, still, w, h);
  }
  if (!fits) {
    forget();
    renderer.draw(list);
    return;
  }
  SDL_RenderSetClipRect(target, nullptr);
  SDL_RenderCopy(target, texture_.get(), nullptr, nullptr);
  renderer.draw(list, items_.size(), list.size(), false);
}

}  // namespace platform_sdl
