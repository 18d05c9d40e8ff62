#pragma once
// A PNG decoded a row at a time straight into a smaller picture, so the full-size image never
// sits in memory: the 1080x1920 advertisements would take 6 MB decoded whole, to be kept at 2 MB.
#include <string>
#include <string_view>

#include "platform/sdl/sdl_handles.h"

namespace platform_sdl {

// The PNG in `bytes` averaged down to width x height (at least 1, at most the picture's size)
// as ARGB8888. null with the reason in `why` when it does not decode; `interlaced` (when given)
// is set for an interlaced PNG, which needs its whole image before any row is final, so it is
// not decoded here at all.
SurfacePtr decodePngScaled(std::string_view bytes, int width, int height, std::string* why, bool* interlaced = nullptr);

// Whether the PNG in `bytes` decodes whole, every row of every pass, keeping no picture: "" when
// it does, else why not ("does not decode: ..."). Safe to call from several threads at once.
std::string pngDecodeFault(std::string_view bytes);

// The same for any PNG, an interlaced one too (decoded whole first, then averaged). What libpng
// says of a broken file goes to `why`, never to standard error.
SurfacePtr decodePngWhole(std::string_view bytes, int width, int height, std::string* why);

}  // namespace platform_sdl
