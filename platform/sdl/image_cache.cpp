#include "platform/sdl/image_cache.h"

#include <algorithm>

#include "core/trace.h"
#include "platform/sdl/downscale.h"
#include "platform/sdl/image_prefetch.h"
#include "platform/sdl/picture_file.h"

namespace platform_sdl {

ImageCache::ImageCache(SDL_Renderer* renderer, std::size_t capacity, std::size_t budget)
    : renderer_(renderer),
      budgetFromOutput_(budget == 0),
      textures_(capacity, budget == 0 ? kBudgetBeforeOutput : budget) {}

void ImageCache::clear() {
  textures_.clear();
  missing_.clear();
}

void ImageCache::setOutputSize(int width, int height) {
  maxWidth_ = width;
  maxHeight_ = height;
  if (budgetFromOutput_ && width > 0 && height > 0)
    textures_.setBudget(kScreensKept * static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
}

namespace {

// The picture scaled down, keeping its shape, to the least size that still covers boxWidth x
// boxHeight; the picture itself when it is no larger or cannot be scaled.
SurfacePtr cover(SurfacePtr picture, int boxWidth, int boxHeight) {
  const PixelSize kept = coverSize(picture->w, picture->h, boxWidth, boxHeight);
  if (kept.w == picture->w && kept.h == picture->h) return picture;
  SurfacePtr smaller = downscale(picture.get(), kept.w, kept.h);
  return smaller ? std::move(smaller) : std::move(picture);
}

}  // namespace

ImageCache::Kept ImageCache::load(const std::string& sprite, const MediaFiles* files, int fitWidth, int fitHeight) {
  const std::string path = files ? files->spriteFile(sprite) : std::string();
  Kept kept;
  if (path.empty()) {
    core::logWarning("RENDER: no file for the sprite '" + sprite + "'");
    return kept;
  }
  std::string why;
  // A picture decoded ahead for the first frame is taken as it is when it was decoded for this
  // place, made smaller when for a larger one (or whole), and decoded again when for a smaller
  // one; any other is decoded straight to the size it is kept at.
  PixelSize whole;
  SurfacePtr picture(takePrefetchedImage(path, &whole));
  if (picture) {
    const PixelSize needed = coverSize(whole.w, whole.h, fitWidth, fitHeight);
    if (picture->w < needed.w || picture->h < needed.h)
      picture.reset();
    else
      picture = cover(std::move(picture), fitWidth, fitHeight);
  }
  if (!picture) picture = loadPictureToCover(path, fitWidth, fitHeight, &why, &whole);
  if (picture) {
    kept.reduced = picture->w < whole.w || picture->h < whole.h;
    kept.texture.reset(SDL_CreateTextureFromSurface(renderer_, picture.get()));
    if (!kept.texture) why = std::string("cannot be made a texture: ") + SDL_GetError();
  }
  if (!kept.texture) {
    core::logWarning("RENDER: cannot load the sprite '" + sprite + "' from " + path + ": " + why);
    return kept;
  }
  kept.fitWidth = fitWidth;
  kept.fitHeight = fitHeight;
  SDL_SetTextureBlendMode(kept.texture.get(), SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(kept.texture.get(), SDL_ScaleModeLinear);
  return kept;
}

SDL_Texture* ImageCache::get(const std::string& sprite, const MediaFiles* files, int drawWidth, int drawHeight) {
  // What is drawn beyond the output is never seen at more than the output's resolution.
  if (maxWidth_ > 0) drawWidth = std::min(drawWidth, maxWidth_);
  if (maxHeight_ > 0) drawHeight = std::min(drawHeight, maxHeight_);
  drawWidth = std::max(drawWidth, 1);
  drawHeight = std::max(drawHeight, 1);
  Kept* kept = textures_.find(sprite);
  if (kept && (!kept->reduced || (drawWidth <= kept->fitWidth && drawHeight <= kept->fitHeight)))
    return kept->texture.get();
  if (!kept && missing_.count(sprite)) return nullptr;
  if (!kept && files && files->spriteFileComing(sprite)) return nullptr;  // drawn once it is here
  if (kept) {  // drawn larger than it was kept: load it for the larger of both places
    drawWidth = std::max(drawWidth, kept->fitWidth);
    drawHeight = std::max(drawHeight, kept->fitHeight);
  }
  Kept loaded = load(sprite, files, drawWidth, drawHeight);
  if (!loaded.texture) {
    if (kept) return kept->texture.get();  // the file went bad since: keep drawing what we have
    missing_.insert(sprite);
    return nullptr;
  }
  int w = 0, h = 0;
  SDL_QueryTexture(loaded.texture.get(), nullptr, nullptr, &w, &h);
  return textures_.put(sprite, std::move(loaded), static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4)
      .texture.get();
}

}  // namespace platform_sdl
