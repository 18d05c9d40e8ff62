#pragma once
// The base of every scene component. The runtime calls the handlers:
//   onCreate   when the component is created (every component of a loaded scene is created
//              before any first frame; on an inactive object, when it is first activated)
//   onStart    on the component's first frame, before its first onUpdate
//   onUpdate   every frame;  onFixedUpdate every fixed step (50 a second);  onContact when a body touches
// onStart, onUpdate and onFixedUpdate run only while the object is shown (active with every parent).
//
// Timed sequences are different: once started, a sequence runs to its end whether or not its
// object is shown. Hiding the object (or a parent) does not pause it, so a controller whose
// sequence hides its own panel, or that sits on a hidden panel, never freezes half-way. A
// sequence stops only when its component goes: once the object is destroyed no further step
// runs (the step under way finishes up to its next wait), and a scene load ends its scene's.
#include <optional>
#include <string>
#include <vector>

#include "core/object.h"
#include "core/sequence.h"

namespace runtime {
class Engine;
class GameObject;
}  // namespace runtime
namespace testing_support {
class FakeObject;
}

namespace core {

class Component {
 public:
  virtual ~Component() = default;
  virtual void onCreate() {}
  virtual void onStart() {}
  virtual void onUpdate() { plainUpdate_ = true; }
  virtual void onFixedUpdate() { plainFixedUpdate_ = true; }
  virtual void onContact(Object& /*other*/) {}

  // What an idle window must keep waking for while this component is started and shown; the
  // handlers run on every frame and step that happens regardless. A window with nothing due
  // sleeps until input, so a component whose onUpdate watches what input does not change (a
  // flag set by another thread, the clock) needs every frame, and one that moves on fixed steps
  // needs those. By default a component that overrides onUpdate (onFixedUpdate) is taken to
  // need every frame (fixed step): the base handlers note that they ran, so never call them
  // from an override. Override these to say less, e.g. an onUpdate that only reacts to what
  // taps changed may return false. Timed sequences need no word: the window wakes for their
  // next due step.
  virtual bool usesEveryFrame() const { return !plainUpdate_; }
  virtual bool usesFixedSteps() const { return !plainFixedUpdate_; }

  Object& gameObject() const { return *object_; }
  const std::string& className() const { return className_; }

  // Starts a timed sequence owned by this component: its first step runs before this returns,
  // and its waits count from the clock's time (inside a frame, the frame's time). A step may
  // start further sequences on the same component; they run side by side.
  void startSequence(Sequence seq);
  bool hasSequences() const;
  // The earliest due time among this component's running sequences.
  std::optional<Micros> nextSequenceDue() const;

 private:
  // Hooks for the runtime alone: game code cannot bind a component or run its sequences.
  friend class runtime::Engine;
  friend class runtime::GameObject;
  friend class testing_support::FakeObject;  // hosts components in unit tests

  void attach(Object* object, std::string className) {
    object_ = object;
    className_ = std::move(className);
  }
  // Runs every step whose due time is at or before `now`, until the object is destroyed.
  void resumeSequences(Micros now);

  Object* object_ = nullptr;
  std::string className_;
  std::vector<Sequence> sequences_;
  // Started while resumeSequences walks sequences_; joined when the walk ends.
  std::vector<Sequence> starting_;
  bool resuming_ = false;
  bool plainUpdate_ = false;       // the base onUpdate ran: there is no override
  bool plainFixedUpdate_ = false;  // the base onFixedUpdate ran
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

// The same rule as a base, so every persistent singleton has the same `instance` and
// `Instance()` and forgets itself when it ends:
//
//   class soundsEngine : public core::Component, public core::PersistentSingleton<soundsEngine> {
//     void onCreate() override { if (!claimSingleton()) return; ... }
//   };
template <class T>
class PersistentSingleton {
 public:
  // The registered component; null until the first one is created, and again once it ends.
  static inline T* instance = nullptr;
  static T* Instance() { return instance; }

 protected:
  PersistentSingleton() = default;
  ~PersistentSingleton() {
    // Compared by the flag, not by pointer: the derived part is already gone here.
    if (registered_) instance = nullptr;
  }
  PersistentSingleton(const PersistentSingleton&) = delete;
  PersistentSingleton& operator=(const PersistentSingleton&) = delete;

  // Call from onCreate. False when another live instance is registered: this component's
  // object has destroyed itself and the caller should do nothing more.
  bool claimSingleton() {
    T* self = static_cast<T*>(this);
    T* previous = instance;
    if (!core::claimSingleton(self, instance)) return false;
    // A registered one whose object was destroyed hands over; its end must not clear us.
    if (previous && previous != self) static_cast<PersistentSingleton*>(previous)->registered_ = false;
    registered_ = true;
    return true;
  }
  bool registered() const { return registered_; }

 private:
  bool registered_ = false;
};

}  // namespace core
