#pragma once
// The 3D physics world as the runtime sees it: boxes and spheres in world units, stepped by the
// runtime's fixed step, with the pairs that began touching during a step. No backend type shows
// through; the Bullet world implements it.
#include <cstdint>
#include <vector>

#include "core/object.h"

namespace core {

enum class BodyShape { box, sphere };

struct BodyDesc {
  BodyShape shape = BodyShape::box;
  // Box: full width, height and depth. Sphere: x is the diameter (y and z are ignored).
  Vec3 size{1, 1, 1};
  float mass = 1;
  // A kinematic body is moved only by setPosition; dynamic bodies fall, bounce and are pushed.
  bool kinematic = false;
  // How much of the speed a bounce keeps; the bounce of a pair is the product of both.
  float restitution = 0;
  float friction = 0.5f;
};

using BodyId = std::uint32_t;  // 0 is no body

// Two bodies that touch after a step and did not touch after the one before.
struct ContactBegin {
  Object* a = nullptr;
  Object* b = nullptr;
};

class Physics {
 public:
  virtual ~Physics() = default;
  // `owner` is the scene object the body belongs to; contacts name it.
  virtual BodyId addBody(const BodyDesc& desc, const Vec3& position, Object* owner) = 0;
  // Unknown ids (already removed) are ignored, so owners may remove without bookkeeping.
  virtual void removeBody(BodyId id) = 0;
  virtual Vec3 position(BodyId id) const = 0;
  // Moves the body there at once (a kinematic body carries what it touches along on the next step).
  virtual void setPosition(BodyId id, const Vec3& position) = 0;
  // One step of `dt` seconds; returns the contacts begun in it, in a repeatable order.
  virtual std::vector<ContactBegin> step(float dt) = 0;
  // Whether a step could change anything: some dynamic body is awake. A world of resting bodies
  // needs no steps until something moves one.
  virtual bool moving() const = 0;
  // Whether this dynamic body moved in the last step (its drawn place needs updating).
  virtual bool awake(BodyId id) const = 0;
};

}  // namespace core
