// pitchquiz-gen: makes the demo content pack (player portraits, UI looks, house ads, sounds)
// into a folder, rewriting only what is missing or older than this program.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "tools/gen_content/pack.h"
#include "tools/gen_content/runner.h"
#include "tools/gen_content/text.h"

namespace {

constexpr const char* kUsage =
    "usage: pitchquiz-gen --out DIR [--font FILE] [--jobs N]\n"
    "  --out DIR    folder to write players/, ui/ and sounds/ into\n"
    "  --font FILE  TrueType font for the texts (default: DejaVuSans-Bold)\n"
    "  --jobs N     worker threads (default: the number of cores)\n";

int fail(const std::string& message) {
  std::cerr << "pitchquiz-gen: " << message << "\n";
  return 1;
}

}  // namespace

// Options come in name and value pairs, apart from the help flags, which print the usage and
// return 0 at once. Problems go through fail and give exit code 1, whether they come from parsing,
// the runner's error text or an exception.
int main(int argc, char** argv) {
  auto started = std::chrono::steady_clock::now();
  std::string out, font = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  // hardware_concurrency may return 0 when the count is unknown, hence the floor of one worker.
  unsigned workers = std::max(1u, std::thread::hardware_concurrency());
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    // This check comes before the name is looked at, so an unknown option in last place is
    // reported as a missing value.
    if (i + 1 >= argc) return fail("missing value after " + arg + "\n" + kUsage);
    std::string value = argv[++i];
    if (arg == "--out") {
      out = value;
    } else if (arg == "--font") {
      font = value;
    } else if (arg == "--jobs") {
      char* end = nullptr;
      long n = std::strtol(value.c_str(), &end, 10);
      // *end rejects trailing characters, as in "8x". An empty value parses as 0 and falls to the
      // n < 1 test.
      if (*end || n < 1 || n > 256) return fail("--jobs wants a number from 1 to 256, not " + value);
      workers = static_cast<unsigned>(n);
    } else {
      return fail("unknown option " + arg + "\n" + kUsage);
    }
  }
  if (out.empty()) return fail(std::string("--out is required\n") + kUsage);

  std::error_code ec;
  // The running binary's own write time is the age limit for existing files, so a rebuilt
  // generator makes older output stale. The path exists on Linux.
  auto reference = std::filesystem::last_write_time("/proc/self/exe", ec);
  if (ec) return fail("cannot read the time of /proc/self/exe: " + ec.message());

  try {
    // The jobs keep a reference to this font, so it has to stay alive until runJobs returns.
    gen::Font textFont(font);
    gen::RunOptions options{workers, reference, &std::cout};
    gen::RunResult result = gen::runJobs(gen::contentJobs(out, textFont), options);
    if (!result.error.empty()) return fail(result.error);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("gen: done, %d written, %d up to date in %.2f s\n", result.written, result.upToDate, seconds);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  return 0;
}
