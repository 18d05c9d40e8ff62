/*
 * Builds the whole WAV in one buffer sized up front: a 44-byte header, then each sample as two
 * bytes, all numbers going through the little-endian put helpers.
 */
#include "tools/gen_content/wav_writer.h"

#include <cmath>
#include <cstring>

namespace gen {
namespace {

// Shifts give low byte first on any host, as WAV requires.
void put16(uint8_t* at, uint16_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* at, uint32_t v) {
  put16(at, static_cast<uint16_t>(v));
  put16(at + 2, static_cast<uint16_t>(v >> 16));
}

}  // namespace

std::vector<uint8_t> encodeWav(const std::vector<float>& samples) {
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out(44 + static_cast<size_t>(dataBytes));
  uint8_t* h = out.data();
  std::memcpy(h, "RIFF", 4);
  // Counts everything after this field: three samples give 6 data bytes, 42 here, 50 in total.
  put32(h + 4, 36 + dataBytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put32(h + 16, 16);  // size of the format block
  put16(h + 20, 1);   // PCM
  put16(h + 22, 1);   // mono
  put32(h + 24, kSampleRate);
  put32(h + 28, kSampleRate * 2);  // bytes per second
  put16(h + 32, 2);                // bytes per frame
  put16(h + 34, 16);               // bits per sample
  std::memcpy(h + 36, "data", 4);
  put32(h + 40, dataBytes);
  for (size_t i = 0; i < samples.size(); ++i) {
    float s = samples[i];
    // Clamping first keeps the scaled value within int16_t: 2.0 becomes 32767, -1.0 becomes
    // -32767.
    float c = s < -1.0f ? -1.0f : (s > 1.0f ? 1.0f : s);
    put16(h + 44 + 2 * i, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
  }
  return out;
}

}  // namespace gen
