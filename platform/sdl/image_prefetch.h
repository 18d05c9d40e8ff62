#pragma once
// Decodes the first frame's pictures on a worker thread while the window is still starting (which
// takes far longer), so the first frame does not wait for them (in a page: not at all; the image
// cache decodes them as it draws them, see the .cpp). The image cache takes the decoded pictures
// over when it first needs them.
#include <string>
#include <vector>

#include "core/draw.h"
#include "platform/sdl/resources.h"

struct SDL_Surface;

namespace platform_sdl {

// Starts decoding the pictures the list draws (their files through `files`, or the process's
// resources when null). Call before the window is made; a second call before the first's
// pictures are taken waits for them and drops them.
void prefetchImages(const core::DrawList& list, const MediaFiles* files = nullptr);

// The decoded picture of `path` (the caller frees it), or nullptr when it was not prefetched or
// could not be decoded (the caller then loads it as usual, and reports what is wrong).
SDL_Surface* takePrefetchedImage(const std::string& path);

}  // namespace platform_sdl
