#pragma once
// Lossy WebP encoding of an RGBA picture (libwebp): a demo portrait is a tenth of its PNG's size.
#include <cstdint>
#include <vector>

namespace gen {

class Canvas;

// quality: libwebp's, 0 to 100. An opaque picture is written without an alpha channel.
std::vector<uint8_t> encodeWebp(const Canvas& canvas, float quality = 80);

}  // namespace gen
