#pragma once
// Pictures from files the game does not control (a publisher's portraits): bounded in file size
// and in the pixels the header declares before anything is decoded, so a huge or endless file
// costs a log line, not the process's memory. The renderer and the content check share it.
#include <string>
#include <string_view>

#include "platform/sdl/downscale.h"
#include "platform/sdl/sdl_handles.h"

namespace platform_sdl {

// The picture (a PNG, a JPEG or a WebP) decoded from bytes that keep the limits of core/content_file.h; null with the reason
// in `why` otherwise ("the header says 20000x20000, more than 4096x4096", "does not decode: ...").
SurfacePtr decodePicture(std::string_view bytes, std::string* why);

// Whether the picture decodes whole: "" when it does, else why not. Safe on several threads.
std::string pictureDecodeFault(std::string_view bytes);

// Lets go of what SDL keeps for the calling thread (its last error, above all): for a thread of
// the caller's own, not SDL's, before it ends.
void releaseThreadState();

// The file read with core::readContentFile, then decodePicture.
SurfacePtr loadPicture(const std::string& path, std::string* why);

// As loadPicture, but kept no larger than the least size (keeping its shape) that covers
// boxWidth x boxHeight: a larger picture is averaged down as it is decoded, never held whole.
// `pictureSize`, when given, is set to the size the file's picture has.
SurfacePtr loadPictureToCover(const std::string& path, int boxWidth, int boxHeight, std::string* why,
                              PixelSize* pictureSize = nullptr);

}  // namespace platform_sdl
