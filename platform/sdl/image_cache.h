#pragma once
// Sprites as textures of one renderer, loaded from their PNG on first use. Bounded: a run through
// the whole roster keeps only the portraits drawn lately. A sprite whose file cannot be read, is
// not a regular file, is too large or declares too many pixels (platform/sdl/picture_file.h) is
// logged once and then drawn as nothing; the game goes on.
#include <SDL.h>

#include <string>
#include <unordered_set>

#include "platform/sdl/lru_cache.h"
#include "platform/sdl/resources.h"
#include "platform/sdl/sdl_handles.h"

namespace platform_sdl {

class ImageCache {
 public:
  // `budget`: bytes of texture pixels kept at most (the texture in use always stays).
  explicit ImageCache(SDL_Renderer* renderer, std::size_t capacity = 64, std::size_t budget = kDefaultBudget);

  // The sprite's texture, or nullptr when it has no readable file.
  SDL_Texture* get(const std::string& sprite, const MediaFiles* files);
  void clear();
  // No picture is drawn larger than the whole output, so none is kept larger: a picture wider or
  // taller is scaled down to fit at load. A larger output drops what was loaded for a smaller one.
  void setOutputSize(int width, int height);

  static constexpr std::size_t kDefaultBudget = 24u << 20;

 private:
  SDL_Renderer* renderer_;
  int maxWidth_ = 0, maxHeight_ = 0;  // 0: no limit
  LruCache<std::string, TexturePtr> textures_;
  std::unordered_set<std::string> missing_;
};

}  // namespace platform_sdl
