#pragma once
// Scene objects and their widgets, as game code sees them. The runtime implements them.
#include <string>
#include <string_view>
#include <typeinfo>

#include "core/media.h"

namespace core {

class Component;

class Object;

// Every widget knows the object it sits on.
class Widget {
 public:
  virtual ~Widget() = default;
  virtual Object& owner() = 0;
};

class Text : public Widget {
 public:
  virtual const std::string& text() const = 0;
  virtual void setText(const std::string& text) = 0;
};

class Image : public Widget {
 public:
  virtual const Sprite& sprite() const = 0;
  virtual void setSprite(const Sprite& sprite) = 0;
};

class Button : public Widget {
 public:
  // The image that shows the button's look (the object's own image).
  virtual Image* image() = 0;
};

// An object's audio source: one-shot effects and, when configured in the scene, music that
// starts when the object becomes active.
class AudioSource {
 public:
  virtual ~AudioSource() = default;
  virtual void playOneShot(const Clip& clip, float volume) = 0;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

class Object {
 public:
  virtual ~Object() = default;
  virtual const std::string& name() const = 0;
  virtual Object* parent() const = 0;
  virtual void setActive(bool active) = 0;
  virtual bool activeSelf() const = 0;
  // Active, and every parent active too.
  virtual bool isShown() const = 0;
  // Removed between frames; its components get no further callbacks.
  virtual void destroy() = 0;
  virtual bool destroyed() const = 0;
  // Moves the object to the persistent root so that scene loads keep it.
  virtual void keepAlive() = 0;
  virtual Vec3 position() const = 0;
  virtual void setPosition(const Vec3& p) = 0;
  // Widgets; nullptr when the object has none.
  virtual Text* text() = 0;
  virtual Image* image() = 0;
  virtual Button* button() = 0;
  virtual AudioSource* audioSource() = 0;

  template <class T>
  T* getComponent() {
    return static_cast<T*>(findComponent(typeid(T)));
  }

 protected:
  virtual Component* findComponent(const std::type_info& type) = 0;
};

}  // namespace core
