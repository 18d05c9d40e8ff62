#pragma once
// Runs the content jobs on a pool of workers, skipping outputs that are already up to date,
// writing each output atomically and reporting progress by group.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace gen {

struct Job {
  std::string group;  // progress is reported per group, e.g. "players"
  std::filesystem::path path;
  std::function<std::vector<uint8_t>()> make;
  // Files this one takes the place of (a portrait once written as PNG, now as WebP): removed
  // once it is there, so a folder never holds both.
  std::vector<std::filesystem::path> replaces = {};
};

struct RunOptions {
  unsigned workers = 1;
  // An output whose modification time is older than this is made again.
  std::filesystem::file_time_type reference{};
  std::ostream* progress = nullptr;
};

struct RunResult {
  int written = 0;
  int upToDate = 0;
  std::string error;  // empty on success; otherwise names the file or folder at fault
};

RunResult runJobs(const std::vector<Job>& jobs, const RunOptions& options);

// Writes through a temporary file in the same folder and renames it into place, so an
// interrupted run never leaves a partial file under the final name. Throws std::runtime_error.
void writeFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace gen
