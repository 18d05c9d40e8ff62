// Timed sequences on the manual clock.
#include "testing/runtime_fixture.h"

namespace runtime_test {
namespace {

class stepper : public core::Component {
 public:
  std::vector<std::pair<int, core::Micros>> steps;  // step number, time it ran
  core::Sequence twelveTenths() {
    for (int i = 0; i < 12; ++i) {
      steps.push_back({i, core::clock().now()});
      co_await core::wait(0.1);
    }
    steps.push_back({12, core::clock().now()});
  }
  core::Sequence revealLike() {
    steps.push_back({0, core::clock().now()});
    co_await core::wait(0.6);
    steps.push_back({1, core::clock().now()});
    co_await core::wait(0.4);
    steps.push_back({2, core::clock().now()});
  }
  void begin() { startSequence(revealLike()); }
  static core::ClassInfo describe() { return core::describe<stepper>("stepper").op("begin", &stepper::begin); }
};

class SequenceTest : public RuntimeTest {
 protected:
  SequenceTest() {
    core::components().add(stepper::describe());
    writeScene(0, R"j({"objects": [{"name": "S", "components": [{"class": "stepper"}]}]})j");
    writeScene(1, R"j({"objects": []})j");
    engine().loadSceneNow(0);
    s = engine().find("S")->getComponent<stepper>();
  }
  stepper* s = nullptr;
};

TEST_F(SequenceTest, TheFirstStepRunsInsideTheCallThatStartsIt) {
  frames(3);
  s->begin();
  ASSERT_EQ(s->steps.size(), 1u);
  EXPECT_EQ(s->steps[0].second, clock_.now());
}

TEST_F(SequenceTest, WaitsAddUpFromThePreviousDueTimeNotFromTheFrame) {
  s->startSequence(s->twelveTenths());  // at t = 0
  frames(71);  // 1.1833 s
  EXPECT_EQ(s->steps.size(), 12u);
  frames(1);  // 1.2 s exactly: the last step, in this very frame
  ASSERT_EQ(s->steps.size(), 13u);
  EXPECT_EQ(s->steps.back().second, 1'200'000);
  EXPECT_FALSE(s->hasSequences());
}

TEST_F(SequenceTest, AFrameLongerThanSeveralWaitsRunsEveryDueStepInThatFrame) {
  s->startSequence(s->twelveTenths());
  clock_.set(1'250'000);  // one long frame, as after a stall
  engine().frame();
  EXPECT_EQ(s->steps.size(), 13u);
}

TEST_F(SequenceTest, StepsRunAtTheirDueFramesAndNotBefore) {
  frames(6);  // 0.1 s
  s->begin();
  frames(35);  // 0.683 s: 0.6 s after the start is 0.7 s
  EXPECT_EQ(s->steps.size(), 1u);
  frames(1);  // 0.7 s
  ASSERT_EQ(s->steps.size(), 2u);
  EXPECT_EQ(s->steps[1].second, 700'000);
  frames(24);  // 1.1 s
  ASSERT_EQ(s->steps.size(), 3u);
  EXPECT_EQ(s->steps[2].second, 1'100'000);
}

TEST_F(SequenceTest, ASequenceEndsWithItsComponentsScene) {
  s->begin();
  core::scenes().loadScene(1);
  frames(1);
  EXPECT_EQ(engine().currentScene(), 1);
  frames(120);  // nothing left to resume, nothing touches the destroyed component
  EXPECT_FALSE(engine().busy());
}

}  // namespace
}  // namespace runtime_test
