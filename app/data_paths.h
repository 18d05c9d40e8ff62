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
};

// The places looked at for a program at `exe`, in order. An installed program lies
// `foldersBelowPrefix` folders below the prefix: 1 for the game (<prefix>/games), 2 for the
// pack builder (<prefix>/libexec/pitchquiz, app/pack_builder.h).
std::vector<std::string> gameDataCandidates(const std::string& exe, int foldersBelowPrefix = 1);

// The pack builder's main says that it lies two folders below the prefix, before the first
// gameData().
void setFoldersBelowPrefix(int folders);

// The game data of this process (from /proc/self/exe), found once. When neither place has it,
// the installed place is given, so that what fails later names where the data should be.
const GameData& gameData();

}  // namespace app
