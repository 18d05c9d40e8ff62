#pragma once
// Draws a frame's DrawList onto an SDL renderer: the 1080x1920 canvas scaled to fit the output,
// letterboxed with black bars. Works on a window's renderer and on a software renderer over a
// surface alike; renderToFile uses the latter for screenshots with no window and no video
// subsystem at all.
#include <SDL.h>

#include <string>

#include "core/draw.h"
#include "platform/sdl/image_cache.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/resources.h"
#include "platform/sdl/text_cache.h"

namespace platform_sdl {

class Renderer {
 public:
  // files: where the sprites' PNGs lie; nullptr looks at the process's resources at each draw.
  explicit Renderer(SDL_Renderer* target, const MediaFiles* files = nullptr);
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Clears the whole output to black and draws the list in order. Does not present.
  void draw(const core::DrawList& list) { draw(list, 0, list.size(), true); }
  // Draws items [from, to) of the list in order over what the output holds (cleared to black
  // first when `clear`), clipped to the canvas. Does not present.
  void draw(const core::DrawList& list, std::size_t from, std::size_t to, bool clear);

  // A new frame begins: textures the last frame drew may be forgotten again, those this frame
  // draws are kept even beyond the caches' bounds. Call once before each frame's draws.
  void beginFrame() {
    images_.nextFrame();
    texts_.nextFrame();
  }

  // Draws the whole list again inside `area` (output pixels) only, over black, clipped to the
  // canvas: the pixels there come out as a whole draw would make them, as long as no stretched
  // item (see Extent) reaches across the area's edge.
  void drawWithin(const core::DrawList& list, const SDL_Rect& area);

  // Where an item paints on the output, before the canvas clips it (empty: it paints nothing),
  // and whether it is a picture stretched to its place. A stretched picture cut by a clip is
  // sampled from other source pixels than when drawn whole, so it must be drawn within an area
  // that holds all of its part of the canvas; anything else paints the same pixels under any clip.
  struct Extent {
    SDL_Rect rect{0, 0, 0, 0};
    bool stretched = false;
  };
  Extent extent(const core::DrawItem& item);

  // The letterbox of the output as it is now.
  Letterbox letterbox() const;

 private:
  Letterbox takeOutputSize();  // the letterbox, the caches told of a new output size
  void fill(const core::DrawItem& item, const Letterbox& box);
  void image(const core::DrawItem& item, const Letterbox& box, const MediaFiles* files);
  void text(const core::DrawItem& item, const Letterbox& box);
  SDL_Rect placeImage(const core::DrawItem& item, const Letterbox& box, const MediaFiles* files, SDL_Texture** texture);
  SDL_Rect placeText(const core::DrawItem& item, const Letterbox& box, const TextCache::Block** block);

  SDL_Renderer* target_;
  const MediaFiles* files_;
  ImageCache images_;
  TextCache texts_;
  int lastW_ = 0, lastH_ = 0;
};

// Draws the list offscreen at width x height and writes it as a PNG, or as a JPEG when the file
// name ends in .jpg. On failure returns false and, when error is given, says why.
bool renderToFile(const core::DrawList& list, const std::string& file, int width = 540, int height = 960,
                  std::string* error = nullptr, const MediaFiles* files = nullptr);

}  // namespace platform_sdl
