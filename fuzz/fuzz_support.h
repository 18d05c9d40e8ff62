#pragma once
// What the fuzz targets share: a roster that keeps every rule, written once per process.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/fuzz_require.h"
#include "progress/roster_pack.h"
#include "tests/support/temp_dir.h"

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
