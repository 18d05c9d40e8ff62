#pragma once
// Decodes the first frame's pictures on a worker thread while the window is still starting (which
// takes far longer), so the first frame does not wait for them (in a page: not at all; the image
// cache decodes them as it draws them, see the .cpp). The image cache takes the decoded pictures
// over when it first needs them.
#include <string>
#include <vector>

#include "core/draw.h"
#include "platform/sdl/downscale.h"
#include "platform/sdl/resources.h"

struct SDL_Surface;

namespace platform_sdl {

// Starts decoding the pictures the list draws (their files through `files`, or the process's
// resources when null). With the size of the output they will be drawn on (the window's, as it
// was kept), each is decoded no larger than it is drawn there, as the image cache keeps it;
// without (0), whole. Call before the window is made; a second call before the first's pictures
// are taken waits for them and drops them.
void prefetchImages(const core::DrawList& list, const MediaFiles* files = nullptr, int outputWidth = 0,
                    int outputHeight = 0);

// The decoded picture of `path` (the caller frees it) and the size of the file's picture in
// `whole`, or nullptr when it was not prefetched or could not be decoded (the caller then loads
// it as usual, and reports what is wrong).
SDL_Surface* takePrefetchedImage(const std::string& path, PixelSize* whole);

}  // namespace platform_sdl
