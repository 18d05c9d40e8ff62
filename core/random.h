#pragma once
// Random numbers: the engine's global integer source and per-call generators.
#include <cstdint>
#include <random>

namespace core {

class Random {
 public:
  virtual ~Random() = default;
  // An integer in the half-open range [min, max); min when the range is empty.
  virtual int range(int min, int max) = 0;
  // A fresh seed for a per-call generator, from the process-wide seed source.
  virtual std::uint64_t nextSeed() = 0;
};

// A generator made per use, seeded from Random::nextSeed(). next() gives 0 <= n < 2^31 - 1.
class Generator {
 public:
  explicit Generator(std::uint64_t seed) : engine_(seed) {}
  int next() { return dist_(engine_); }

 private:
  std::mt19937_64 engine_;
  std::uniform_int_distribution<int> dist_{0, 2147483646};
};

// The default source: std::mt19937 for the global draws, a second engine for the seeds.
// Seeded from std::random_device unless a seed is given, so runs repeat exactly with --seed.
class StdRandom final : public Random {
 public:
  StdRandom();
  explicit StdRandom(std::uint64_t seed);
  int range(int min, int max) override;
  std::uint64_t nextSeed() override;

 private:
  std::mt19937 engine_;
  std::mt19937_64 seeds_;
};

}  // namespace core
