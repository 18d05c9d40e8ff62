#pragma once
// The physics world on Bullet: boxes and spheres, one Bullet step per fixed step, and the pairs
// that began touching found from Bullet's contact manifolds. Nothing of Bullet leaves this folder.
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "core/physics.h"

namespace platform_physics {

class BulletWorld final : public core::Physics {
 public:
  // Gravity along -y in world units per second squared.
  explicit BulletWorld(float gravity = 9.81f);
  ~BulletWorld() override;
  BulletWorld(const BulletWorld&) = delete;
  BulletWorld& operator=(const BulletWorld&) = delete;

  core::BodyId addBody(const core::BodyDesc& desc, const core::Vec3& position, core::Object* owner) override;
  void removeBody(core::BodyId id) override;
  core::Vec3 position(core::BodyId id) const override;
  void setPosition(core::BodyId id, const core::Vec3& position) override;
  std::vector<core::ContactBegin> step(float dt) override;
  bool moving() const override;
  bool awake(core::BodyId id) const override;

  std::size_t bodyCount() const { return bodies_.size(); }

 private:
  struct Bullet;  // the Bullet objects, kept out of this header
  struct Body;
  using Pair = std::pair<core::BodyId, core::BodyId>;  // lower id first

  std::unique_ptr<Bullet> bt_;
  std::map<core::BodyId, std::unique_ptr<Body>> bodies_;
  std::set<Pair> touching_;  // after the last step
  core::BodyId nextId_ = 1;
};

}  // namespace platform_physics
