/*
 * Encodes 8-bit RGBA pixels as a PNG file held in memory. The alpha channel is scanned first to
 * choose between RGB and RGBA, then the rows are filtered into one buffer, deflated in a single
 * call and wrapped in chunks. The smaller helpers append to the output vector, so the order of the
 * calls is the order of the bytes in the file.
 */
#include "tools/gen_content/png_writer.h"

#include <zlib.h>

#include <memory>
#include <stdexcept>

#include "tools/gen_content/canvas.h"

namespace gen {
namespace {

// Big-endian, the byte order PNG uses for its integers.
void put32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

// The length field counts the data alone, while the CRC covers the type and the data, hence size +
// 4. start is an index and not a pointer because the inserts may reallocate the vector.
void putChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
  put32(out, static_cast<uint32_t>(size));
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  if (size) out.insert(out.end(), data, data + size);
  uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(size + 4));
  put32(out, static_cast<uint32_t>(crc));
}

// Reads the residue as a signed byte and takes its size: 255 stands for -1 and gives 1, 128 gives
// 128.
inline uint32_t magnitude(uint8_t residue) { return residue < 128 ? residue : 256u - residue; }

// Filters one row (bpp bytes per pixel) with Sub or Up, whichever leaves the smaller sum of
// absolute values (estimated on a sample of the row), the usual predictor of how well a row
// deflates.
void filterRow(const uint8_t* row, const uint8_t* prev, size_t n, size_t bpp, uint8_t* out) {
  // out needs n + 1 bytes: the filter type, then the row.
  uint8_t* dst = out + 1;
  bool up = false;
  // The top row has nothing above it and always takes Sub.
  if (prev) {
    uint32_t sumSub = 0, sumUp = 0;
    // A step of 5 shares no factor with 3 or 4, so the sample moves through the channels: with bpp
    // 3 it reads bytes 3, 8, 13, which are red, blue, green.
    for (size_t i = bpp; i < n; i += 5) {
      sumSub += magnitude(static_cast<uint8_t>(row[i] - row[i - bpp]));
      sumUp += magnitude(static_cast<uint8_t>(row[i] - prev[i]));
    }
    up = sumUp < sumSub;
  }
  if (up) {
    out[0] = 2;
    for (size_t i = 0; i < n; ++i) dst[i] = static_cast<uint8_t>(row[i] - prev[i]);
  } else {
    out[0] = 1;
    // The first pixel has no left neighbour; PNG counts it as zero, so the bytes are stored
    // unchanged.
    for (size_t i = 0; i < bpp; ++i) dst[i] = row[i];
    for (size_t i = bpp; i < n; ++i) dst[i] = static_cast<uint8_t>(row[i] - row[i - bpp]);
  }
}

}  // namespace

std::vector<uint8_t> encodePng(int width, int height, const uint8_t* rgba, int level) {
  const size_t pixels = static_cast<size_t>(width) * height;
  bool opaque = true;
  for (size_t i = 3; i < pixels * 4; i += 4) opaque &= rgba[i] == 255;
  const size_t bpp = opaque ? 3 : 4;
  const size_t rowBytes = static_cast<size_t>(width) * bpp;

  // Filtered rows, each led by its filter type. Opaque rows are packed to RGB on the way.
  const size_t filteredSize = (rowBytes + 1) * height;
  std::unique_ptr<uint8_t[]> filtered(new uint8_t[filteredSize]);
  std::vector<uint8_t> packed(opaque ? rowBytes * 2 : 0);
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = rgba + static_cast<size_t>(width) * 4 * y;
    const uint8_t* row = src;
    const uint8_t* prev = y ? src - static_cast<size_t>(width) * 4 : nullptr;
    if (opaque) {
      // Two packed rows take turns, because filterRow still needs the previous one. Row 5 goes to
      // slot 1 while slot 0 holds row 4.
      uint8_t* cur = &packed[(y % 2) * rowBytes];
      for (int x = 0; x < width; ++x) {
        cur[x * 3] = src[x * 4];
        cur[x * 3 + 1] = src[x * 4 + 1];
        cur[x * 3 + 2] = src[x * 4 + 2];
      }
      row = cur;
      prev = y ? &packed[((y + 1) % 2) * rowBytes] : nullptr;
    }
    filterRow(row, prev, rowBytes, bpp, &filtered[(rowBytes + 1) * y]);
  }

  uLong bound = compressBound(static_cast<uLong>(filteredSize));
  std::unique_ptr<uint8_t[]> idat(new uint8_t[bound]);
  z_stream zs{};
  if (deflateInit2(&zs, level, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflate init failed");
  zs.next_in = filtered.get();
  zs.avail_in = static_cast<uInt>(filteredSize);
  zs.next_out = idat.get();
  zs.avail_out = static_cast<uInt>(bound);
  int rc = deflate(&zs, Z_FINISH);
  size_t idatSize = zs.total_out;
  // The stream is released before rc is tested, so the throw below doesn't leak it.
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");

  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Signature and chunk framing take 57 bytes (8 + 25 for IHDR + 12 around IDAT + 12 for IEND), so
  // 64 spare bytes avoid a reallocation.
  out.reserve(idatSize + 64);
  uint8_t ihdr[13];
  for (int i = 0; i < 4; ++i) {
    ihdr[i] = static_cast<uint8_t>(static_cast<uint32_t>(width) >> (24 - 8 * i));
    ihdr[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(height) >> (24 - 8 * i));
  }
  ihdr[8] = 8;                   // bits per channel
  ihdr[9] = opaque ? 2 : 6;      // RGB or RGBA
  ihdr[10] = ihdr[11] = ihdr[12] = 0;  // deflate, adaptive filtering, no interlace
  putChunk(out, "IHDR", ihdr, sizeof ihdr);
  putChunk(out, "IDAT", idat.get(), idatSize);
  putChunk(out, "IEND", nullptr, 0);
  return out;
}

std::vector<uint8_t> encodePng(const Canvas& canvas, int level) {
  return encodePng(canvas.width(), canvas.height(), canvas.pixels().data(), level);
}

}  // namespace gen
