#pragma once
// Sprites as textures of one renderer, loaded from their PNG on first use. Bounded: a run through
// the whole roster keeps only the portraits drawn lately. A sprite whose file cannot be read, is
// not a regular file, is too large or declares too many pixels (platform/sdl/picture_file.h) is
// logged once and then drawn as nothing; the game goes on.
//
// Each picture is kept no larger than it is drawn: scaled down at load to the largest size the
// screens have asked for so far (never beyond the output), and loaded again, larger, if one asks
// for more. Objects in this game keep their size, so that happens rarely: a sprite drawn at two
// sizes, or a window that grew.
#include <SDL.h>

#include <string>
#include <unordered_set>

#include "platform/sdl/lru_cache.h"
#include "platform/sdl/resources.h"
#include "platform/sdl/sdl_handles.h"

namespace platform_sdl {

class ImageCache {
 public:
  // `budget`: bytes of texture pixels kept at most beyond what the current frame draws; 0 sets
  // it from the output: kScreensKept screens' worth of pixels.
  explicit ImageCache(SDL_Renderer* renderer, std::size_t capacity = 64, std::size_t budget = 0);

  // The sprite's texture for drawing at drawWidth x drawHeight output pixels, or nullptr when it
  // has no readable file. The texture is at least that large where the picture is (it may be
  // larger, when kept from a larger draw): draw it stretched to the place.
  SDL_Texture* get(const std::string& sprite, const MediaFiles* files, int drawWidth, int drawHeight);
  void clear();
  // No picture is kept larger than the whole output. A smaller output keeps what is loaded; the
  // budget follows the output's size.
  void setOutputSize(int width, int height);
  // A new frame begins: what the frame before drew may go again when over the bounds.
  void nextFrame() { textures_.nextRound(); }

  // A screen draws one output-sized picture and smaller pieces at their places: the game screen
  // with every look of its buttons and frame, and the game-over panel, is under 3 screens'
  // worth, so that keeps it whole while the portraits of past questions go. What the frame on
  // screen draws is never dropped, whatever the budget.
  static constexpr std::size_t kScreensKept = 3;
  static constexpr std::size_t kBudgetBeforeOutput = 8u << 20;  // until the output size is known
  std::size_t cost() const { return textures_.cost(); }
  std::size_t budget() const { return textures_.budget(); }

 private:
  struct Kept {
    TexturePtr texture;
    int fitWidth = 0, fitHeight = 0;  // the box it was scaled to cover
    bool reduced = false;             // smaller than its picture: a larger draw needs a reload
  };
  Kept load(const std::string& sprite, const MediaFiles* files, int fitWidth, int fitHeight);

  SDL_Renderer* renderer_;
  int maxWidth_ = 0, maxHeight_ = 0;  // 0: no limit
  bool budgetFromOutput_;
  LruCache<std::string, Kept> textures_;
  std::unordered_set<std::string> missing_;
};

}  // namespace platform_sdl
