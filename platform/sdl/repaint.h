#pragma once
// Drawing a frame only where it differs from the one drawn before. A software renderer pays for
// every pixel it draws: the menu's moving ball and bar change a few thousand pixels a frame, and
// redrawing just those (and handing just those to the display) costs a fraction of a whole frame.
//
// Where two frames differ: with as many items in both, the places of the items that changed, as
// they were and as they are; otherwise the places of everything between the items both frames
// start and end with. A pixel outside all of those is covered by the same items, drawn the same,
// in both frames. The areas are then grown until no stretched picture reaches across an edge of
// one (Renderer::Extent says why), and the whole list is drawn again inside each.
#include <SDL.h>

#include <vector>

#include "core/draw.h"
#include "platform/sdl/renderer.h"

namespace platform_sdl {

class Repaint {
 public:
  // Draws `list` onto the renderer's output where it differs from the frame this object drew
  // last: all of it the first time, after forget(), when the output changed size, or when the
  // changes cover most of the output. Returns the output rects drawn (none when nothing changed
  // that shows). Call the renderer's beginFrame() first; does not present.
  std::vector<SDL_Rect> draw(Renderer& renderer, const core::DrawList& list);
  // The output no longer shows the last frame drawn (uncovered, resized): draw all of the next.
  void forget() { valid_ = false; }
  // Whether the last draw was of the whole output.
  bool wasWhole() const { return whole_; }

  // Damage drawn as separate areas at most; more are joined into the box around them all.
  static constexpr std::size_t kMostAreas = 8;

 private:
  core::DrawList shown_;
  std::vector<Renderer::Extent> extents_;  // where each item of shown_ painted
  int w_ = 0, h_ = 0;
  bool valid_ = false;
  bool whole_ = false;
};

}  // namespace platform_sdl
