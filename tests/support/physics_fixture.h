#pragma once
// The runtime fixture with a Bullet world behind the scenes' bodies.
#include "platform/physics/bullet_world.h"
#include "tests/support/runtime_fixture.h"

namespace runtime_test {

class PhysicsRuntimeTest : public RuntimeTest {
 protected:
  // The engine's objects hold bodies: they go before the world does.
  ~PhysicsRuntimeTest() override { engine_.reset(); }

  // Loads a scene written with writeScene, its bodies in the world.
  void load(int index) {
    engine().setPhysics(&world_);
    engine().loadSceneNow(index);
  }

  platform_physics::BulletWorld world_;
};

}  // namespace runtime_test
