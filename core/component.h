#pragma once
// The base of every scene component. The runtime calls the handlers:
//   onCreate   when the component is created (every component of a loaded scene is created
//              before any first frame; on an inactive object, when it is first activated)
//   onStart    on the component's first frame, before its first onUpdate
//   onUpdate   every frame;  onFixedUpdate every physics step;  onContact when a body touches
#include <string>
#include <vector>

#include "core/object.h"
#include "core/sequence.h"

namespace core {

class Component {
 public:
  virtual ~Component() = default;
  virtual void onCreate() {}
  virtual void onStart() {}
  virtual void onUpdate() {}
  virtual void onFixedUpdate() {}
  virtual void onContact(Object& /*other*/) {}

  Object& gameObject() const { return *object_; }
  const std::string& className() const { return className_; }

  // Starts a timed sequence owned by this component: its first step runs before this returns.
  // The sequence ends with the component.
  void startSequence(Sequence seq);
  // Runtime: resumes every sequence whose wait has passed.
  void resumeSequences(Micros now);
  bool hasSequences() const { return !sequences_.empty(); }
  // Runtime: binds the component to its object.
  void attach(Object* object, std::string className) {
    object_ = object;
    className_ = std::move(className);
  }

 private:
  Object* object_ = nullptr;
  std::string className_;
  std::vector<Sequence> sequences_;
};

// The persistent-singleton rule: the first live component registers itself and its object
// survives scene loads; a newcomer while one lives destroys its own object. Returns whether
// `self` is (now) the registered instance.
template <class T>
bool claimSingleton(T* self, T*& instance) {
  if (instance && instance != self && !instance->gameObject().destroyed()) {
    self->gameObject().destroy();
    return false;
  }
  instance = self;
  self->gameObject().keepAlive();
  return true;
}

}  // namespace core
