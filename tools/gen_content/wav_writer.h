#pragma once
// 16-bit PCM mono WAV files.
#include <cstdint>
#include <vector>

namespace gen {

constexpr int kSampleRate = 22050;

// Samples in [-1, 1] (clamped) to a complete WAV file at kSampleRate.
std::vector<uint8_t> encodeWav(const std::vector<float>& samples);

}  // namespace gen
