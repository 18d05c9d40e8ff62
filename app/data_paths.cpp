/*
 * Works out where the game's data lies from the path of the running program. Candidate places are
 * derived from that path and a folder depth, then tested on disk in order. The answer is kept for
 * the whole process, so the depth must be set before it is first asked for.
 */
#include "app/data_paths.h"

#include <filesystem>

#include "localization/catalogues.h"

namespace app {
namespace fs = std::filesystem;

namespace {
int thisProgramsDepth = 1;  // folders below the prefix, once installed
}

std::vector<std::string> gameDataCandidates(const std::string& exe, int foldersBelowPrefix) {
  // For /usr/games/pitchquiz and a depth of 1, bin is /usr/games and the prefix /usr, so
  // /usr/share/pitchquiz is tried before /usr/games.
  const fs::path bin = fs::path(exe).parent_path();
  fs::path prefix = bin;
  for (int i = 0; i < foldersBelowPrefix; ++i) prefix = prefix.parent_path();
  return {(prefix / "share" / "pitchquiz").string(), bin.string()};
}

void setFoldersBelowPrefix(int folders) { thisProgramsDepth = folders; }

namespace {

// Why `dir` is no folder of the data ("" when it is one).
std::string notAFolder(const fs::path& dir) {
  std::error_code ec;
  const fs::file_status status = fs::status(dir, ec);
  if (ec) return dir.string() + " (" + ec.message() + ")";
  if (!fs::is_directory(status)) return dir.string() + " (not a folder)";
  return "";
}

}  // namespace

GameData findGameData(const std::string& exe) {
  const std::vector<std::string> places = gameDataCandidates(exe, thisProgramsDepth);
  std::string tried;
  for (const std::string& place : places) {
    std::string why = notAFolder(fs::path(place) / "content");
    // Looked at only when content is there, so each failed place adds one reason to the list.
    if (why.empty()) why = notAFolder(fs::path(place) / "scenes");
    if (why.empty()) return GameData{(fs::path(place) / "content").string(), (fs::path(place) / "scenes").string(), ""};
    tried += (tried.empty() ? "" : ", ") + why;
  }
  return GameData{(fs::path(places.front()) / "content").string(), (fs::path(places.front()) / "scenes").string(),
                  "the game's own data (its content and scenes folders) is not beside the program; tried " + tried};
}

const GameData& gameData() {
  static const GameData found = [] {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // Without the link, the current folder stands in for the program's; the file name is dropped
    // again when the candidates are made.
    if (ec) exe = fs::current_path(ec) / "pitchquiz";
    return findGameData(exe.string());
  }();
  return found;
}

void useGameCatalogues() {
  localization::setCatalogueFolder((fs::path(gameData().scenes).parent_path() / "locale").string());
}

}  // namespace app
