#include "app/data_paths.h"

#include <filesystem>

namespace app {
namespace fs = std::filesystem;

namespace {
int thisProgramsDepth = 1;  // folders below the prefix, once installed
}

std::vector<std::string> gameDataCandidates(const std::string& exe, int foldersBelowPrefix) {
  const fs::path bin = fs::path(exe).parent_path();
  fs::path prefix = bin;
  for (int i = 0; i < foldersBelowPrefix; ++i) prefix = prefix.parent_path();
  return {(prefix / "share" / "pitchquiz").string(), bin.string()};
}

void setFoldersBelowPrefix(int folders) { thisProgramsDepth = folders; }

const GameData& gameData() {
  static const GameData found = [] {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) exe = fs::current_path(ec) / "pitchquiz";
    const std::vector<std::string> places = gameDataCandidates(exe.string(), thisProgramsDepth);
    for (const std::string& place : places)
      if (fs::is_directory(fs::path(place) / "content", ec) && fs::is_directory(fs::path(place) / "scenes", ec))
        return GameData{(fs::path(place) / "content").string(), (fs::path(place) / "scenes").string()};
    return GameData{(fs::path(places.front()) / "content").string(), (fs::path(places.front()) / "scenes").string()};
  }();
  return found;
}

}  // namespace app
