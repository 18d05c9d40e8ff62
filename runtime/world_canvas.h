#pragma once
// Where the world's units land on the 1080x1920 canvas: the world origin sits at the canvas
// centre, 90 px to a unit, y up (the canvas's y grows downwards). The canvas so spans x from -6 to
// 6 and y from about -10.7 to 10.7; z is depth and is not drawn. 90 px keeps a decoration that
// swings to x = +-5.55 inside the canvas.
#include "core/draw.h"
#include "core/object.h"

namespace runtime {

inline constexpr float kPixelsPerUnit = 90;
inline constexpr float kWorldOriginX = core::kCanvasWidth / 2.0f;
inline constexpr float kWorldOriginY = core::kCanvasHeight / 2.0f;

inline float canvasX(float worldX) { return kWorldOriginX + worldX * kPixelsPerUnit; }
inline float canvasY(float worldY) { return kWorldOriginY - worldY * kPixelsPerUnit; }
inline float worldX(float canvasX) { return (canvasX - kWorldOriginX) / kPixelsPerUnit; }
inline float worldY(float canvasY) { return (kWorldOriginY - canvasY) / kPixelsPerUnit; }

}  // namespace runtime
