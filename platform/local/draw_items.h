/*
 * Builds single draw items (filled rectangle, sprite or text), setting the kind and the values
 * passed in and leaving other fields at core::DrawItem's defaults.
 */
#pragma once
// Building the draw items of the providers' overlays.
#include <string>

#include "core/draw.h"

namespace platform_local::draw {

inline core::DrawItem fill(const core::Rect& r, core::Color c) {
  core::DrawItem d;
  d.kind = core::DrawItem::Kind::fill;
  d.rect = r;
  d.color = c;
  return d;
}

inline core::DrawItem image(const core::Rect& r, std::string sprite) {
  core::DrawItem d;
  d.kind = core::DrawItem::Kind::image;
  d.rect = r;
  d.sprite = std::move(sprite);
  return d;
}

// Settings without a parameter here, such as minFontSize, can be changed on the returned item
// before it is queued.
inline core::DrawItem text(const core::Rect& r, core::Color c, std::string text, float size,
                           core::Align align = core::Align::center) {
  core::DrawItem d;
  d.kind = core::DrawItem::Kind::text;
  d.rect = r;
  d.color = c;
  d.text = std::move(text);
  d.fontSize = size;
  d.align = align;
  return d;
}

}  // namespace platform_local::draw
