#pragma once
// A broken promise of the code under test: said with its line, then a crash the fuzzer records.
// (Its own header: the server's target links no game code, and fuzz_support.h brings the roster.)
#include <cstdio>
#include <cstdlib>

#define FUZZ_REQUIRE(condition)                                                    \
  do {                                                                             \
    if (!(condition)) {                                                            \
      std::fprintf(stderr, "%s:%d: broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                \
    }                                                                              \
  } while (0)
