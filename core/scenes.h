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
  // An object with this name, shown or not (a shown one first), in the scene or among the
  // kept-alive objects: the words of a panel that is hidden now are written for when it shows.
  virtual Object* findAny(std::string_view name) = 0;
  // Moves the keyboard's focus ring to this shown button, the control the player needs next,
  // while the player moves the ring with the keys (one is up, or the change just made hid the
  // button it was on). With no ring in use (a pointer or a shortcut key) it does nothing.
  virtual void moveFocus(Object* button) = 0;
};

}  // namespace core
