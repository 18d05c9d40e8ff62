#pragma once
#include <string_view>

namespace core {

class Object;

class Scenes {
 public:
  virtual ~Scenes() = default;
  // Replaces the current scene with the one of this build index. Applied between frames.
  virtual void loadScene(int index) = 0;
  virtual int currentScene() const = 0;
  // A shown object with this name, in the scene or among the kept-alive objects.
  virtual Object* find(std::string_view name) = 0;
};

}  // namespace core
