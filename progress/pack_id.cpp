/*
 * Folds the roster into a running hash byte by byte, wrapping at 64 bits, and prints it.
 */
#include "progress/pack_id.h"

#include <cstdint>
#include <cstdio>

namespace progress {

std::string packId(const std::vector<footballPlayer>& players) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  auto add = [&](const std::string& bytes) {
    for (unsigned char c : bytes) {
      hash ^= c;
      hash *= 0x100000001b3ull;
    }
  };
  for (const footballPlayer& p : players) add(std::to_string(p.id) + "\t" + p.name + "\n");
  // Sixteen digits and the closing zero; %016llx pads a small hash with zeros.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

}  // namespace progress
