// Bodies declared in scene files: checked at load, stepped on the fixed step, drawn where the
// world puts them, and their contacts delivered to the components of both objects.
#include "runtime/scene_loader.h"
#include "runtime/world_canvas.h"
#include "tests/support/case_name.h"
#include "tests/support/physics_fixture.h"

namespace runtime_test {
namespace {

// Counts fixed steps and writes "contact <self> <other> <step>" to the journal.
class contactProbe : public core::Component {
 public:
  int steps = 0;
  void onFixedUpdate() override { ++steps; }
  bool usesFixedSteps() const override { return false; }  // counting steps needs none of its own
  void onContact(core::Object& other) override {
    journal().push_back("contact " + gameObject().name() + " " + other.name() + " " + std::to_string(steps));
  }
  static core::ClassInfo describe() { return core::describe<contactProbe>("contactProbe"); }
};

struct BadBody {
  const char* body;     // the "body" value of object A
  const char* field;    // expected in the message
  const char* problem;  // expected in the message
};

const BadBody kBadBodies[] = {
    {R"("sphere")", "'body'", "expected {shape"},
    {R"({"shape": "cone", "size": 1})", "'body.shape'", "\"cone\""},
    {R"({"size": 1})", "'body.shape'", "\"box\" or \"sphere\""},
    {R"({"shape": "sphere"})", "'body.size'", "needs a size"},
    {R"({"shape": "sphere", "size": -1})", "'body.size'", "above 0"},
    {R"({"shape": "sphere", "size": [1, 1, 1]})", "'body.size'", "diameter"},
    {R"({"shape": "box", "size": [1, 0, 1]})", "'body.size'", "got 0"},
    {R"({"shape": "box", "size": [1, 1]})", "'body.size'", "[width, height, depth]"},
    {R"({"shape": "box", "size": [1, "1", 1]})", "'body.size'", "expected a number, got string"},
    {R"({"shape": "box", "size": [1, 1, 1e9]})", "'body.size'", "to 1000"},
    {R"({"shape": "sphere", "size": 1, "mass": 0})", "'body.mass'", "above 0"},
    {R"({"shape": "sphere", "size": 1, "mass": "heavy"})", "'body.mass'", "expected a number"},
    {R"({"shape": "box", "size": [1, 1, 1], "kinematic": true, "mass": 2})", "'body.mass'", "kinematic"},
    {R"({"shape": "box", "size": [1, 1, 1], "kinematic": "yes"})", "'body.kinematic'", "true or false"},
    {R"({"shape": "sphere", "size": 1, "restitution": 1.5})", "'body.restitution'", "from 0 to 1"},
    {R"({"shape": "sphere", "size": 1, "friction": -0.1})", "'body.friction'", "from 0 to 10"},
    {R"({"shape": "sphere", "size": 1, "bounce": 1})", "'body.bounce'", "unknown field"},
};

class BodyFileTest : public RuntimeTest, public ::testing::WithParamInterface<BadBody> {};

TEST_P(BodyFileTest, AFaultyBodyStopsTheLoadNamingFileObjectAndField) {
  const BadBody& bad = GetParam();
  const std::string file = writeScene(0, std::string(R"j({"objects": [{"name": "A", "body": )j") + bad.body + "}]}");
  try {
    runtime::buildScene(file, engine());
    FAIL() << bad.body << ": loaded";
  } catch (const runtime::SceneError& e) {
    const std::string msg = e.what();
    EXPECT_NE(msg.find(file), std::string::npos) << msg;
    EXPECT_NE(msg.find("'A'"), std::string::npos) << msg;
    EXPECT_NE(msg.find(bad.field), std::string::npos) << msg;
    EXPECT_NE(msg.find(bad.problem), std::string::npos) << msg;
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, BodyFileTest, ::testing::ValuesIn(kBadBodies), [](const auto& info) {
  return testing_support::caseName(std::string(info.param.field) + " " + info.param.problem);
});

// A ball of diameter 1 (90 px) whose centre is at world (0, 3); a ground whose top is at y = 0.
const char* kDropScene = R"j({"objects": [
  {"name": "Stage", "rect": [0, 0, 1080, 1920], "children": [
    {"name": "BALL_1", "rect": [495, 645, 90, 90], "image": "ball",
     "body": {"shape": "sphere", "size": 1, "mass": 1}, "components": [{"class": "contactProbe"}]},
    {"name": "Ground", "rect": [360, 960, 360, 90],
     "body": {"shape": "box", "size": [4, 1, 1], "kinematic": true}, "components": [{"class": "contactProbe"}]}
  ]}
]})j";

class BodyTest : public PhysicsRuntimeTest {
 protected:
  BodyTest() {
    core::components().add(contactProbe::describe());
    writeScene(0, kDropScene);
    writeScene(1, R"j({"objects": [{"name": "Empty"}]})j");
    load(0);
  }
  int fixedSteps() { return object("BALL_1")->getComponent<contactProbe>()->steps; }
  std::vector<std::string> contacts() {
    std::vector<std::string> out;
    for (auto& j : journal())
      if (j.rfind("contact", 0) == 0) out.push_back(j);
    return out;
  }
};

TEST_F(BodyTest, TheBallFallsOnScreenAndItsContactReachesBothObjectsOnceOnTheFixedStep) {
  EXPECT_FLOAT_EQ(object("BALL_1")->position().y, 3.0f);  // the rect's centre, in world units
  testing_support::TraceRecorder trace;
  // The step at which the fall first reaches the ground; Bullet reports the touch one step later.
  const double dt = static_cast<double>(core::kFixedStep) / 1e6;
  double v = 0, y = 3;
  int touchAfter = 0;
  while (y - 0.5 > 0) {
    v -= 9.81 * dt;
    y += v * dt;
    ++touchAfter;
  }
  frames(10);
  EXPECT_GT(object("BALL_1")->rect.y, 645.0f);  // drawn lower as it falls
  EXPECT_TRUE(engine().nextWake().has_value());  // the next fixed step
  frames(60 * 6);
  const std::string step = std::to_string(touchAfter + 1);
  EXPECT_EQ(contacts(), (std::vector<std::string>{"contact BALL_1 Ground " + step, "contact Ground BALL_1 " + step}));
  EXPECT_EQ(trace.of("contact"), std::vector<std::string>{"BALL_1 Ground"});
  // At rest on the ground, drawn on it, and nothing asks for frames any more.
  const core::Rect r = object("BALL_1")->worldRect();
  EXPECT_NEAR(r.y + r.h, 960.0f, 1.0f);
  EXPECT_NEAR(r.x, 495.0f, 0.5f);
  EXPECT_FALSE(engine().nextWake().has_value());
}

TEST_F(BodyTest, SettingAKinematicPositionMovesItsBodyAndItsRect) {
  runtime::GameObject* ground = object("Ground");
  ground->setPosition({1, -1.5f, 0});
  EXPECT_EQ(world_.position(ground->body).x, 1.0f);
  EXPECT_EQ(ground->position().y, -1.5f);
  EXPECT_FLOAT_EQ(ground->rect.x, runtime::canvasX(1) - 180);
  EXPECT_FLOAT_EQ(ground->rect.y, runtime::canvasY(-1.5f) - 45);
}

TEST_F(BodyTest, BodiesLeaveWithTheirObjectsAndScenesAndComeBackWhereTheyWere) {
  EXPECT_EQ(world_.bodyCount(), 2u);
  frames(20);
  const float y = object("BALL_1")->position().y;
  object("BALL_1")->setActive(false);
  EXPECT_EQ(world_.bodyCount(), 1u);
  frames(20);
  object("BALL_1")->setActive(true);
  EXPECT_EQ(world_.bodyCount(), 2u);
  EXPECT_EQ(object("BALL_1")->position().y, y);

  object("Ground")->destroy();
  EXPECT_EQ(world_.bodyCount(), 1u);  // at once: nothing touches a destroyed object
  frames(60 * 3);
  EXPECT_TRUE(contacts().empty());
  EXPECT_LT(object("BALL_1")->position().y, -5.0f);  // fell through where the ground was

  core::scenes().loadScene(1);
  frames(1);
  EXPECT_EQ(world_.bodyCount(), 0u);
}

}  // namespace
}  // namespace runtime_test
