/*
 * Passes the canvas's pixels to libwebp in one call and copies the result into a vector, throwing
 * on failure.
 */
#include "tools/gen_content/webp_writer.h"

#include <webp/encode.h>

#include <stdexcept>

#include "tools/gen_content/canvas.h"

namespace gen {

std::vector<uint8_t> encodeWebp(const Canvas& canvas, float quality) {
  uint8_t* out = nullptr;
  // The stride is in bytes, with unpadded rows: 100 pixels wide gives 400.
  const size_t size = WebPEncodeRGBA(canvas.pixels().data(), canvas.width(), canvas.height(), canvas.width() * 4,
                                     quality, &out);
  if (size == 0) throw std::runtime_error("WebP encoding failed");
  std::vector<uint8_t> bytes(out, out + size);
  // libwebp allocated this buffer, so its own function must release it, after the copy.
  WebPFree(out);
  return bytes;
}

}  // namespace gen
