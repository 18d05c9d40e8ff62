#pragma once
// The still part of a moving screen, drawn once. When a frame differs from the one before only
// after its first items (a ball and a bar moving over a menu), those first items are drawn into
// a texture the size of the output, and later frames that begin with the same items copy it in
// one go and draw only the rest. Software renderers pay per pixel drawn; this turns a screen of
// full-canvas layers into one copy.
#include <SDL.h>

#include "core/draw.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/sdl_handles.h"

namespace platform_sdl {

class Backdrop {
 public:
  // Draws `list` onto `target` (cleared first), through the backdrop when it fits or can be made
  // from what `list` shares with `previous` (the frame on screen). Does not present.
  void draw(SDL_Renderer* target, Renderer& renderer, const core::DrawList& list, const core::DrawList& previous);
  // The texture's pixels are gone (device or targets reset): make it again when next needed.
  void forget();

  // How many of the frame's first items the backdrop holds (0: none), for tests.
  std::size_t heldItems() const { return texture_ ? items_.size() : 0; }

 private:
  bool rebuild(SDL_Renderer* target, Renderer& renderer, const core::DrawList& list, std::size_t count, int w, int h);

  TexturePtr texture_;
  core::DrawList items_;
  int w_ = 0, h_ = 0;
};

// Whether two draw items look the same.
bool sameItem(const core::DrawItem& a, const core::DrawItem& b);

}  // namespace platform_sdl
