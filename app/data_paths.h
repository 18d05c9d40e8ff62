#pragma once
// Where the game's own data lies (the built-in content, the scene files, the icons), found from
// where the program is, never from where it was built:
//   installed   <prefix>/games/pitchquiz  ->  <prefix>/share/pitchquiz/{content,scenes}
//   build tree  build/pitchquiz         ->  build/{content,scenes} (the build puts them there)
// The first of the two that holds both folders wins.
#include <string>
#include <vector>

namespace app {

struct GameData {
  std::string content;  // the demo pack and the UI looks, sounds, house ads and icons
  std::string scenes;   // <index>-<name>.json
  // Empty when found; else what was looked for where, and why each place failed, to be said
  // before anything names a file of the data.
  std::string notFound;
};

// The places looked at for a program at `exe`, in order. An installed program lies
// `foldersBelowPrefix` folders below the prefix: 1 for the game (<prefix>/games), 2 for the
// pack builder (<prefix>/libexec/pitchquiz, app/pack_builder.h).
std::vector<std::string> gameDataCandidates(const std::string& exe, int foldersBelowPrefix = 1);

// The pack builder's main says that it lies two folders below the prefix, before the first
// gameData().
void setFoldersBelowPrefix(int folders);

// The game data of the program at `exe`: the first candidate holding both folders. When none
// does, the installed place is given and notFound names every folder tried.
GameData findGameData(const std::string& exe);

// The game data of this process (from /proc/self/exe), found once.
const GameData& gameData();

// The languages' catalogues are read from the game data's locale/, beside its scenes/ (the build
// puts them there, and the install and the page's data package too).
void useGameCatalogues();

}  // namespace app
