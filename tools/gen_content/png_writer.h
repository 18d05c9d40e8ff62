#pragma once
// PNG encoding of an RGBA picture, tuned for speed over size: fast deflate and a cheap
// per-row filter choice. Opaque pictures are written as RGB.
#include <cstdint>
#include <vector>

namespace gen {

class Canvas;

// level is the zlib compression level, 1 (fastest) to 9.
std::vector<uint8_t> encodePng(int width, int height, const uint8_t* rgba, int level = 2);
std::vector<uint8_t> encodePng(const Canvas& canvas, int level = 2);

}  // namespace gen
