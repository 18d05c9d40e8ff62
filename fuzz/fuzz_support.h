#pragma once
// What the fuzz targets share: a roster that keeps every rule, written once per process.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "progress/roster_pack.h"
#include "tests/support/temp_dir.h"

// A broken promise of the code under test: said with its line, then a crash the fuzzer records.
#define FUZZ_REQUIRE(condition)                                                                  \
  do {                                                                                           \
    if (!(condition)) {                                                                          \
      std::fprintf(stderr, "%s:%d: broken: %s\n", __FILE__, __LINE__, #condition);               \
      std::abort();                                                                              \
    }                                                                                            \
  } while (0)

namespace fuzz_support {

// "Player Bcd": letters only, so every name keeps the roster's name rule.
inline std::string nameFor(int id) {
  std::string name = "Player ";
  for (char c : std::to_string(id)) name += static_cast<char>('a' + (c - '0'));
  name[7] = static_cast<char>(name[7] - 'a' + 'A');
  return name;
}

// A content folder holding a good roster.tsv; removed with the process's last static.
inline const testing_support::TempDir& rosterDir() {
  static const testing_support::TempDir dir("pq-fuzz");
  static const bool written = [] {
    std::ofstream out(dir / "roster.tsv", std::ios::binary);
    for (int id = 1; id <= progress::kRosterSize; ++id) out << id << '\t' << nameFor(id) << '\n';
    return true;
  }();
  (void)written;
  return dir;
}

}  // namespace fuzz_support
