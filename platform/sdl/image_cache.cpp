#include "platform/sdl/image_cache.h"

#include "core/trace.h"
#include "platform/sdl/image_prefetch.h"
#include "platform/sdl/picture_file.h"

namespace platform_sdl {

ImageCache::ImageCache(SDL_Renderer* renderer, std::size_t capacity) : renderer_(renderer), textures_(capacity) {}

void ImageCache::clear() {
  textures_.clear();
  missing_.clear();
}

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
  return textures_.put(sprite, std::move(texture)).get();
}

}  // namespace platform_sdl
