#include "app/pack_builder.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

namespace app {
namespace fs = std::filesystem;

namespace {
constexpr const char* kBuilder = "pitchquiz-make-pack";
}

std::vector<std::string> packBuilderCandidates(const std::string& exe) {
  const fs::path bin = fs::path(exe).parent_path();
  return {(bin.parent_path() / "libexec" / "pitchquiz" / kBuilder).string(), (bin / kBuilder).string()};
}

int runPackBuilder(const Options&, int argc, char** argv) {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) exe = fs::current_path(ec) / "pitchquiz";
  const std::vector<std::string> places = packBuilderCandidates(exe.string());
  std::string tried;
  for (const std::string& place : places) {
    if (::access(place.c_str(), F_OK) != 0) continue;
    // The same arguments (argv ends with a null pointer), the same standard streams, the same
    // process: whoever waits for the game waits for the pack and gets its exit code.
    (void)argc;
    ::execv(place.c_str(), argv);
    tried += "\n  " + place + ": " + std::strerror(errno);
  }
  if (tried.empty()) {
    std::cerr << "pitchquiz: make-pack: the pack builder is not installed; it is looked for at";
    for (const std::string& place : places) std::cerr << "\n  " << place;
    // Debian's packages leave it out of the game's: only publishers need it.
    std::cerr << "\n(from Debian packages: install pitchquiz-tools)\n";
  } else {
    std::cerr << "pitchquiz: make-pack: the pack builder cannot be started:" << tried << "\n";
  }
  return 2;
}

}  // namespace app
