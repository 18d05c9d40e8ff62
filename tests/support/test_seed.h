#pragma once
// The seed of a test that plays at random: a fixed one by default, so a failure repeats run
// after run; PITCHQUIZ_TEST_SEED=N picks another, PITCHQUIZ_TEST_SEED=random a fresh one each run.
// The seed in use is printed, so a failure names the one that repeats it.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace testing_support {

inline unsigned testSeed(unsigned fixed) {
  unsigned seed = fixed;
  if (const char* env = std::getenv("PITCHQUIZ_TEST_SEED"); env && *env) {
    if (std::string(env) == "random") {
      seed = std::random_device{}();
    } else {
      char* end = nullptr;
      const unsigned long v = std::strtoul(env, &end, 10);
      if (*end == '\0') seed = static_cast<unsigned>(v);
      else std::fprintf(stderr, "PITCHQUIZ_TEST_SEED=%s is not a number: using %u\n", env, fixed);
    }
  }
  std::printf("seed %u (PITCHQUIZ_TEST_SEED=%u repeats this run)\n", seed, seed);
  std::fflush(stdout);
  return seed;
}

}  // namespace testing_support
