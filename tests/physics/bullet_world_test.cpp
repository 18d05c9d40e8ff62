// The Bullet world on its own: a dropped ball begins one contact at the step the fall predicts,
// comes to rest and then needs no steps; removed bodies leave, kinematic bodies go where put.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/physics/bullet_world.h"
#include "tests/support/fakes.h"

namespace {

using testing_support::FakeObject;

constexpr float kDt = 0.02f;
constexpr float kGravity = 9.81f;

core::BodyDesc ballSpec() { return {core::BodyShape::sphere, {1, 1, 1}, 1, false, 0, 0.5f}; }
core::BodyDesc groundSpec() { return {core::BodyShape::box, {4, 1, 1}, 1, true, 0, 0.5f}; }

// A unit ball dropped from y = 3 onto a ground whose top is at y = 0.
class DropTest : public ::testing::Test {
 protected:
  DropTest() {
    groundId = world.addBody(groundSpec(), {0, -0.5f, 0}, &ground);
    ballId = world.addBody(ballSpec(), {0, 3, 0}, &ball);
  }
  // Runs until the ball rests (at most `limit` steps); returns the steps at which contacts began.
  std::vector<int> runUntilRest(int limit) {
    std::vector<int> begun;
    for (int i = 1; i <= limit && world.moving(); ++i)
      for (const core::ContactBegin& c : world.step(kDt)) {
        EXPECT_TRUE((c.a == &ball && c.b == &ground) || (c.a == &ground && c.b == &ball));
        begun.push_back(i);
      }
    return begun;
  }

  platform_physics::BulletWorld world;
  FakeObject ball{"BALL_1"}, ground{"Ground"};
  core::BodyId groundId, ballId;
};

TEST_F(DropTest, ContactBeginsOnceAtThePredictedStepAndTheRestingWorldNeedsNoSteps) {
  // Bullet integrates velocity first, then position; it finds a touch at the start of the step
  // after the one that brought the ball down to the ground.
  double v = 0, y = 3;
  int touchAfter = 0;
  while (y - 0.5 > 0) {
    v -= kGravity * kDt;
    y += v * kDt;
    ++touchAfter;
  }
  const std::vector<int> begun = runUntilRest(600);
  EXPECT_EQ(begun, std::vector<int>{touchAfter + 1});  // once, not again while it rests
  ASSERT_FALSE(world.moving()) << "the ball never came to rest";
  EXPECT_NEAR(world.position(ballId).y, 0.5f, 0.01f);
  const core::Vec3 rest = world.position(ballId);
  for (int i = 0; i < 50; ++i) EXPECT_TRUE(world.step(kDt).empty());
  EXPECT_FALSE(world.awake(ballId));
  EXPECT_EQ(world.position(ballId).y, rest.y);
}

TEST_F(DropTest, RemovingTheGroundWakesTheBallAndItsContactBeginsAnewOnAFreshGround) {
  runUntilRest(600);
  ASSERT_FALSE(world.moving());
  world.removeBody(groundId);
  world.removeBody(groundId);  // a second removal is ignored
  EXPECT_EQ(world.bodyCount(), 1u);
  EXPECT_TRUE(world.moving());
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(world.step(kDt).empty());
  EXPECT_LT(world.position(ballId).y, 0.4f);  // falling through where the ground was

  FakeObject floor("Floor");
  world.addBody(groundSpec(), {0, -3, 0}, &floor);
  int begun = 0;
  for (int i = 0; i < 200; ++i)
    for (const core::ContactBegin& c : world.step(kDt)) begun += (c.a == &ball || c.b == &ball) && (c.a == &floor || c.b == &floor);
  EXPECT_EQ(begun, 1);
}

TEST_F(DropTest, AKinematicBodyGoesWherePutAndPushesTheRestingBall) {
  runUntilRest(600);
  ASSERT_FALSE(world.moving());
  FakeObject pusher("Pusher");
  const core::BodyId p = world.addBody({core::BodyShape::box, {1, 1, 1}, 1, true, 0, 0.5f}, {-3, 0.5f, 0}, &pusher);
  int begun = 0;
  for (int i = 0; i < 60; ++i) {
    world.setPosition(p, {-3 + 0.05f * static_cast<float>(i + 1), 0.5f, 0});
    for (const core::ContactBegin& c : world.step(kDt)) begun += c.a == &pusher || c.b == &pusher;
  }
  EXPECT_FLOAT_EQ(world.position(p).x, -3 + 0.05f * 60);
  EXPECT_EQ(world.position(p).y, 0.5f);
  EXPECT_EQ(begun, 1);
  EXPECT_TRUE(world.moving());
  EXPECT_GT(world.position(ballId).x, world.position(p).x + 0.9f);  // pushed ahead, not passed through
}

TEST(BulletWorld, TheSameBodiesAndStepsGiveTheSameTrajectoryBitForBit) {
  auto run = [] {
    platform_physics::BulletWorld w;
    FakeObject ball("BALL_1"), a("A"), b("B");
    w.addBody({core::BodyShape::box, {3, 0.5f, 1}, 1, true, 1, 0.5f}, {-1, -2, 0}, &a);
    w.addBody({core::BodyShape::box, {3, 0.5f, 1}, 1, true, 1, 0.5f}, {1.5f, -4, 0}, &b);
    const core::BodyId id = w.addBody({core::BodyShape::sphere, {0.6f, 0, 0}, 1, false, 0.8f, 0.5f}, {-0.5f, 2, 0}, &ball);
    std::vector<float> trace;
    for (int i = 0; i < 300; ++i) {
      w.step(kDt);
      trace.push_back(w.position(id).x);
      trace.push_back(w.position(id).y);
    }
    return trace;
  };
  const std::vector<float> first = run(), second = run();
  ASSERT_EQ(first.size(), second.size());
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

}  // namespace
