#pragma once
// Scene files: JSON object trees with widgets, components and button bindings. Everything is
// checked while the scene is built, so a wrong reference stops the load with one message that
// names the file, the object and the field, instead of failing at the first click.
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/game_object.h"

namespace runtime {

class SceneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Engine;

// What a scene file may hold. Deeper trees and numbers beyond these are faults in the file, so
// nothing later (a walk of the tree, a pixel rect) has to cope with them.
inline constexpr int kMaxObjectDepth = 64;           // levels of objects, a root being level 1
inline constexpr std::size_t kMaxJsonDepth = 160;    // of [ and { in the file: room for 64 levels
inline constexpr float kMaxCoordinate = 100'000;     // rect x and y within -this..this, sizes 0..this
inline constexpr float kMinTextSize = 1, kMaxTextSize = 1000;
// A scene file is a regular file of at most this size (the game's own are under 20 KiB): a FIFO,
// a device or a larger file in a scene's place is refused without being read whole.
inline constexpr std::size_t kMaxSceneBytes = std::size_t{4} << 20;

// Builds the objects of a scene file (components constructed and their fields set, no
// callbacks run). Throws SceneError.
//
// Names: several objects may share a name. A reference in the file (a component field naming
// an object, or an entry of such a list) must name exactly one object; a shared name there is
// a fault, since the file could mean either.
std::vector<std::unique_ptr<GameObject>> buildScene(const std::string& file, Engine& engine);

}  // namespace runtime
