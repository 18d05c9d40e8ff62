// The decorations: the mover's float steps at its bounds, the name tests of the two sounding
// decorations, and a ball that really falls onto them in a scene.
#include "audio/hit_obj_sound.h"
#include "audio/obj_move_helper.h"
#include "audio/obj_sound.h"
#include "audio/sounds_engine.h"
#include "tests/support/case_name.h"
#include "tests/support/physics_fixture.h"

namespace runtime_test {
namespace {

using testing_support::FakeObject;

// The mover on a plain object: x after each step, and the direction it ends with.
struct MoveCase {
  const char* what;
  float x;
  // Starting moveSide: 1 raises x and -1 lowers it, while 0 leaves x where it is as long as it
  // lies inside the bounds.
  int side;
  // Its length also sets how many steps the test runs.
  std::vector<float> expected;
  int sideAfter;
};

class MoverTest : public ::testing::TestWithParam<MoveCase> {};

// Drives the helper by hand, one onFixedUpdate call per step with no engine running. The helper
// sits on one object and moves another through moveObject, so the checks read the mover and not
// the holder.
TEST_P(MoverTest, MovesHalfwayToATenthAheadAndTurnsOnlyStrictlyBeyondTheBounds) {
  const MoveCase& c = GetParam();
  FakeObject mover("Mover"), holder("Holder");
  mover.setPosition({c.x, 1.25f, -2});
  auto& helper = holder.add<objMoveHelper>();
  helper.moveObject = &mover;
  helper.moveSide = c.side;
  for (std::size_t i = 0; i < c.expected.size(); ++i) {
    helper.onFixedUpdate();
    // The tolerance absorbs the rounding of decimal literals such as 5.55f; the exact float
    // results are checked by the next test.
    EXPECT_NEAR(mover.position().x, c.expected[i], 1e-5f) << c.what << ", step " << i + 1;
  }
  EXPECT_EQ(helper.moveSide, c.sideAfter) << c.what;
  // Exact comparison works because 1.25 and -2 have exact float forms, and a step must leave both
  // untouched.
  EXPECT_EQ(mover.position().y, 1.25f);
  EXPECT_EQ(mover.position().z, -2.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, MoverTest,
    ::testing::Values(MoveCase{"at 5.5 going right", 5.5f, 1, {5.55f, 5.5f, 5.45f}, -1},
                      MoveCase{"at -5.5 going left", -5.5f, -1, {-5.55f, -5.5f, -5.45f}, 1},
                      MoveCase{"just inside 5.5", 5.45f, 1, {5.5f, 5.55f, 5.5f}, -1},
                      MoveCase{"starting outside the band", 8.0f, 1, {7.95f, 7.9f}, -1},
                      MoveCase{"side 0 inside the band", 2.0f, 0, std::vector<float>(200, 2.0f), 0}),
    [](const auto& info) { return testing_support::caseName(info.param.what); });

TEST(MoverFloat, EachStepIsTheFloatLerpOfTheRule) {
  // Bit for bit: p + (t - p) * 0.5 with t = p + side * 0.1, all in float.
  FakeObject mover("Mover"), holder("Holder");
  mover.setPosition({0.3f, 0, 0});
  auto& helper = holder.add<objMoveHelper>();
  helper.moveObject = &mover;
  helper.moveSide = 1;
  float x = 0.3f;
  // At 0.05 a step, x passes 5.5 after roughly 105 steps and needs about 220 more to reach the
  // other bound, so 500 steps cover a turn at each end.
  for (int i = 0; i < 500; ++i) {
    // The side is read before the helper steps, because the step itself may change it; between the
    // bounds the previous side carries over.
    int side = helper.moveSide;
    if (x > 5.5f) side = -1;
    else if (x < -5.5f) side = 1;
    // The casts and f suffixes matter: a double 0.1 here would round differently and break the
    // exact comparison.
    const float t = x + static_cast<float>(side) * 0.1f;
    x = x + (t - x) * 0.5f;
    helper.onFixedUpdate();
    // Stops at the first difference, since x feeds the next step and each later one would differ
    // too.
    ASSERT_EQ(mover.position().x, x) << "step " << i + 1;
  }
}

const char* kSounding = R"j({"objects": [
  {"name": "SoundPlayer", "audio": {}, "components": [{"class": "soundsEngine",
    "soundToPlay": ["menu", "correctAnswer", "wrongAnswer", "winner", "quiz", "card", "hint", "coin"]}]},
  {"name": "Bell", "audio": {}, "components": [{"class": "objSound", "enumSound": "coin"}]},
  {"name": "Mute", "audio": {}, "components": [{"class": "objSound", "enumSound": "none"}]},
  {"name": "Default", "components": [{"class": "objSound"}]},
  {"name": "Gong", "audio": {}, "components": [{"class": "hitObjSound", "items": ["BALL_", "BALL_1", "CUBE"],
    "soundToPlay": "gong", "volume": 0.7}]},
  {"name": "AnyGong", "audio": {}, "components": [{"class": "hitObjSound", "items": [""], "soundToPlay": "any"}]},
  {"name": "DeafGong", "audio": {}, "components": [{"class": "hitObjSound", "items": [], "soundToPlay": "deaf"}]}
]})j";

class SoundingTest : public RuntimeTest {
 protected:
  // The classes are registered before the load because the scene refers to them by name. No frame
  // is run here, so a test that expects sound has to run one first.
  SoundingTest() {
    core::components().add(soundsEngine::describe());
    core::components().add(objSound::describe());
    core::components().add(hitObjSound::describe());
    writeScene(0, kSounding);
    engine().loadSceneNow(0);
  }
  // Calls onContact on each component directly, without physics, and returns only the sounds of
  // this touch because the list is cleared first.
  std::vector<std::string> touch(const std::string& decoration, const std::string& by) {
    audio_.played.clear();
    FakeObject other(by);
    for (auto& slot : object(decoration)->components()) slot.component->onContact(other);
    return audio_.played;
  }
  using Shots = std::vector<std::string>;
};

TEST_F(SoundingTest, BeforeTheFirstFrameAHitSoundsNothing) {
  EXPECT_EQ(touch("Gong", "BALL_1"), Shots{});
  frames(1);
  EXPECT_EQ(touch("Gong", "BALL_1"), Shots{"shot gong"});
}

TEST_F(SoundingTest, NamesAreTestedByExactCaseSensitivePrefixes) {
  frames(1);
  struct Case {
    const char* decoration;
    const char* by;
    Shots heard;
  };
  // A name equal to the prefix counts, as BALL_ does, while the shorter BALL does not. Default
  // names no sound and is heard as menu; an empty items list matches nothing.
  const Case cases[] = {
      {"Bell", "BALL_1", {"shot coin"}},  {"Bell", "BALL_", {"shot coin"}}, {"Bell", "ball_1", {}},
      {"Bell", "XBALL_1", {}},            {"Bell", "BALL", {}},             {"Mute", "BALL_1", {}},
      {"Default", "BALL_7", {"shot menu"}},
      {"Gong", "BALL_1", {"shot gong"}},  // two prefixes match: one sound
      {"Gong", "CUBE_2", {"shot gong"}},  {"Gong", "ball_1", {}},           {"Gong", "XBALL_1", {}},
      {"AnyGong", "Anything", {"shot any"}}, {"AnyGong", "", {"shot any"}}, {"DeafGong", "BALL_1", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(touch(c.decoration, c.by), c.heard) << c.decoration << " touched by " << c.by;
}

// A ball falls on a bell whose body is a kinematic box that the mover swings.
const char* kFallScene = R"j({"objects": [
  {"name": "SoundPlayer", "audio": {}, "components": [{"class": "soundsEngine",
    "soundToPlay": ["menu", "correctAnswer", "wrongAnswer", "winner", "quiz", "card", "hint", "coin"]}]},
  {"name": "BALL_1", "rect": [495, 645, 90, 90], "body": {"shape": "sphere", "size": 1, "mass": 1}},
  {"name": "Bell", "rect": [270, 960, 540, 90], "audio": {},
   "body": {"shape": "box", "size": [6, 1, 1], "kinematic": true},
   "components": [{"class": "objSound", "enumSound": "coin"}, {"class": "hitObjSound", "items": ["BALL_"], "soundToPlay": "gong"}]},
  {"name": "Swing", "components": [{"class": "objMoveHelper", "moveObject": "Bell", "moveSide": 1}]}
]})j";

class FallTest : public PhysicsRuntimeTest {
 protected:
  FallTest() {
    core::components().add(soundsEngine::describe());
    core::components().add(objSound::describe());
    core::components().add(hitObjSound::describe());
    core::components().add(objMoveHelper::describe());
    writeScene(0, kFallScene);
    load(0);
  }
};

TEST_F(FallTest, TheBallLandingOnTheSwingingBellSoundsBothDecorationsOnce) {
  testing_support::TraceRecorder trace;
  // Four seconds at 60 frames a second, enough for the ball to fall and then stay on the bell, so
  // a contact or sound repeated while it rests would show up below.
  frames(60 * 4);
  EXPECT_EQ(trace.of("contact"), std::vector<std::string>{"BALL_1 Bell"});
  // The order follows the bell's component list, objSound before hitObjSound.
  EXPECT_EQ(audio_.played, (std::vector<std::string>{"shot coin", "shot gong"}));
  // The mover swings the bell's body, and its drawn rect with it.
  runtime::GameObject* bell = object("Bell");
  EXPECT_NE(bell->position().x, 0.0f);
  // The rect's centre is 45 pixels below the middle of the scene, half a unit at 90 pixels a unit.
  // The body is kinematic, so neither gravity nor the landing ball may shift it.
  EXPECT_EQ(bell->position().y, -0.5f);
  // Position 0 is drawn at pixel 540, so a bell at x = 1 has its centre at 630.
  EXPECT_FLOAT_EQ(bell->rect.x + bell->rect.w / 2, 540 + bell->position().x * 90);
  // The swing never rests, so the window keeps waking for its steps.
  EXPECT_TRUE(engine().nextWake().has_value());
}

}  // namespace
}  // namespace runtime_test
