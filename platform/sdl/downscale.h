#pragma once
// Pictures made smaller without a full-size copy: each pixel of the result is the average of the
// source pixels it covers (a box filter), read straight from the decoded picture. A 1080x1920
// advertisement decodes to 6 MB of RGB; converting it to 32-bit colour first, as SDL's own
// stretch requires, would hold another 8 MB at the same moment.
#include "platform/sdl/sdl_handles.h"

namespace platform_sdl {

// `source` averaged down to width x height (each at least 1 and no larger than the source's),
// as ARGB8888. Sources of 3 or 4 bytes a pixel are read in place; others are converted first.
// null when a surface cannot be made.
SurfacePtr downscale(SDL_Surface* source, int width, int height);

}  // namespace platform_sdl
