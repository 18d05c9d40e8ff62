// Frame time and fixed steps: one grid of 50 steps a second, whatever the frame rate.
#include "tests/support/runtime_fixture.h"

namespace runtime_test {
namespace {

class ticker : public core::Component {
 public:
  int steps = 0;
  void onFixedUpdate() override { ++steps; }
  bool usesFixedSteps() const override { return true; }
  static core::ClassInfo describe() { return core::describe<ticker>("ticker"); }
};

class FixedStepTest : public RuntimeTest {
 protected:
  FixedStepTest() {
    core::components().add(ticker::describe());
    writeScene(0, R"j({"objects": [{"name": "T", "components": [{"class": "ticker"}]}]})j");
    engine().loadSceneNow(0);
    engine().frame();  // t = 0: the first frame starts the ticker
    t = engine().find("T")->getComponent<ticker>();
  }
  // Frames of a display of `hz` until `until`; returns the most steps any one frame ran.
  int runFrames(int hz, core::Micros until) {
    int most = 0;
    for (long long n = 1; (n * 1'000'000 + hz / 2) / hz <= until - start_; ++n) {
      clock_.set(start_ + (n * 1'000'000 + hz / 2) / hz);
      const int before = t->steps;
      engine().frame();
      most = std::max(most, t->steps - before);
    }
    start_ = clock_.now();
    return most;
  }
  ticker* t = nullptr;
  core::Micros start_ = 0;
};

TEST_F(FixedStepTest, SixtySecondsOfFramesRunThreeThousandStepsAtAnyFrameRate) {
  for (int hz : {60, 144, 30}) {
    SCOPED_TRACE(hz);
    const int before = t->steps;
    const int most = runFrames(hz, start_ + 60'000'000);
    EXPECT_EQ(t->steps - before, 3000);
    EXPECT_EQ(most, (hz >= 50 ? 1 : 2));  // one step at most per frame faster than the steps
  }
}

TEST_F(FixedStepTest, AStallRunsAFewStepsAndTheGridGoesOn) {
  runFrames(60, 1'000'000);
  ASSERT_EQ(t->steps, 50);
  clock_.set(11'000'000);  // ten seconds without a frame
  engine().frame();
  EXPECT_EQ(t->steps, 50 + core::kMaxCatchUpSteps);
  start_ = clock_.now();
  runFrames(60, 12'000'000);
  EXPECT_EQ(t->steps, 50 + core::kMaxCatchUpSteps + 50);
  // The driver's and the tests' frames follow the same rule.
  EXPECT_EQ(core::frameTime(3600), 60'000'000);
  EXPECT_EQ(core::frameTime(1), 16'667);
}

TEST_F(FixedStepTest, StepsRunOnlyForShownObjects) {
  runFrames(60, 1'000'000);
  engine().find("T")->setActive(false);
  runFrames(60, 2'000'000);
  EXPECT_EQ(t->steps, 50);
}

}  // namespace
}  // namespace runtime_test
