#pragma once
// Scene files: JSON object trees with widgets, components and button bindings. Everything is
// checked while the scene is built, so a wrong reference stops the load with one message that
// names the file, the object and the field, instead of failing at the first click.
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

// Builds the objects of a scene file (components constructed and their fields set, no
// callbacks run). Throws SceneError.
std::vector<std::unique_ptr<GameObject>> buildScene(const std::string& file, Engine& engine);

}  // namespace runtime
