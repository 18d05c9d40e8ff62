/*
 * Runs separate engines for range and nextSeed, so draws from one never shift the other's
 * sequence.
 */
#include "core/random.h"

namespace core {

StdRandom::StdRandom() {
  std::random_device rd;
  std::seed_seq seq{rd(), rd(), rd(), rd()};
  engine_.seed(seq);
  seeds_.seed((std::uint64_t{rd()} << 32) ^ rd());
}

StdRandom::StdRandom(std::uint64_t seed) : engine_(static_cast<std::uint32_t>(seed)), seeds_(seed ^ 0x9E3779B97F4A7C15ull) {}

int StdRandom::range(int min, int max) {
  if (max <= min) return min;
  // The distribution includes both ends, hence max - 1: range(0, 3) gives 0, 1 or 2.
  std::uniform_int_distribution<int> dist(min, max - 1);
  return dist(engine_);
}

std::uint64_t StdRandom::nextSeed() { return seeds_(); }

}  // namespace core
