#include "platform/sdl/image_cache.h"

#include <algorithm>

#include "core/trace.h"
#include "platform/sdl/image_prefetch.h"
#include "platform/sdl/picture_file.h"

namespace platform_sdl {

ImageCache::ImageCache(SDL_Renderer* renderer, std::size_t capacity, std::size_t budget)
    : renderer_(renderer), textures_(capacity, budget) {}

void ImageCache::clear() {
  textures_.clear();
  missing_.clear();
}

void ImageCache::setOutputSize(int width, int height) {
  if (width > maxWidth_ || height > maxHeight_) textures_.clear();  // loaded smaller than now needed
  maxWidth_ = width;
  maxHeight_ = height;
}

namespace {

// The picture scaled down, keeping its shape, to fit within maxWidth x maxHeight; the picture
// itself when it fits already or cannot be scaled.
SurfacePtr fitWithin(SurfacePtr picture, int maxWidth, int maxHeight) {
  if (maxWidth <= 0 || maxHeight <= 0 || (picture->w <= maxWidth && picture->h <= maxHeight)) return picture;
  const double k = std::min(static_cast<double>(maxWidth) / picture->w, static_cast<double>(maxHeight) / picture->h);
  const int w = std::max(1, static_cast<int>(picture->w * k + 0.5));
  const int h = std::max(1, static_cast<int>(picture->h * k + 0.5));
  SurfacePtr source(SDL_ConvertSurfaceFormat(picture.get(), SDL_PIXELFORMAT_ARGB8888, 0));
  SurfacePtr smaller(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!source || !smaller || SDL_SoftStretchLinear(source.get(), nullptr, smaller.get(), nullptr) != 0) return picture;
  return smaller;
}

}  // namespace

SDL_Texture* ImageCache::get(const std::string& sprite, const MediaFiles* files) {
  if (TexturePtr* t = textures_.find(sprite)) return t->get();
  if (missing_.count(sprite)) return nullptr;
  const std::string path = files ? files->spriteFile(sprite) : std::string();
  TexturePtr texture;
  if (path.empty()) {
    core::logInfo("RENDER: no file for the sprite '" + sprite + "'");
  } else {
    std::string why;
    SurfacePtr picture(takePrefetchedImage(path));
    if (!picture) picture = loadPicture(path, &why);
    if (picture) picture = fitWithin(std::move(picture), maxWidth_, maxHeight_);
    if (picture) {
      texture.reset(SDL_CreateTextureFromSurface(renderer_, picture.get()));
      if (!texture) why = std::string("cannot be made a texture: ") + SDL_GetError();
    }
    if (!texture) core::logInfo("RENDER: cannot load the sprite '" + sprite + "' from " + path + ": " + why);
  }
  if (!texture) {
    missing_.insert(sprite);
    return nullptr;
  }
  SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
  int w = 0, h = 0;
  SDL_QueryTexture(texture.get(), nullptr, nullptr, &w, &h);
  return textures_.put(sprite, std::move(texture), static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4).get();
}

}  // namespace platform_sdl
