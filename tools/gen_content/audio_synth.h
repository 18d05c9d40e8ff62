#pragma once
// The game's sound effects and background music, synthesised at kSampleRate.
#include <string>
#include <vector>

namespace gen {

struct SoundEffect {
  std::string file;  // e.g. "coin.wav"
  std::vector<float> (*make)();
};

// The effects in the order the game numbers them: 0 menu click ... 7 coin.
const std::vector<SoundEffect>& soundEffects();

// About 16 s of music that loops without a click: it starts and ends on silence, and every
// note fades out inside the loop.
std::vector<float> musicLoop();

}  // namespace gen
