// Timed sequences on the manual clock.
#include "tests/support/runtime_fixture.h"

namespace runtime_test {
namespace {

class stepper : public core::Component {
 public:
  std::vector<std::pair<int, core::Micros>> steps;  // step number, time it ran
  std::vector<std::pair<int, core::Micros>>* out = &steps;  // elsewhere, to outlive the component
  core::Sequence twelveTenths() {
    for (int i = 0; i < 12; ++i) {
      out->push_back({i, core::clock().now()});
      co_await core::wait(0.1);
    }
    out->push_back({12, core::clock().now()});
  }
  core::Sequence revealLike() {
    out->push_back({0, core::clock().now()});
    co_await core::wait(0.6);
    out->push_back({1, core::clock().now()});
    co_await core::wait(0.4);
    out->push_back({2, core::clock().now()});
  }
  // Hides its own object in its first step, as the question reveal hides its panel.
  core::Sequence hideThenShow() {
    gameObject().setActive(false);
    out->push_back({0, core::clock().now()});
    co_await core::wait(0.5);
    out->push_back({1, core::clock().now()});
    gameObject().setActive(true);
  }
  // Starts `n` sequences from inside its second step, enough to make the list of them grow.
  core::Sequence spawner(int n) {
    co_await core::wait(0.1);
    for (int i = 0; i < n; ++i) startSequence(child(100 + i));
    out->push_back({1, core::clock().now()});
    co_await core::wait(0.1);
    out->push_back({2, core::clock().now()});
  }
  core::Sequence child(int id) {
    out->push_back({id, core::clock().now()});
    co_await core::wait(0);  // due at once: its next step runs in the same frame
    out->push_back({id + 1000, core::clock().now()});
    co_await core::wait(0.3);
    out->push_back({id + 2000, core::clock().now()});
  }
  // Destroys its own object in a step, then would go on at once.
  core::Sequence selfDestroy() {
    co_await core::wait(0.2);
    out->push_back({1, core::clock().now()});
    gameObject().destroy();
    co_await core::wait(0);
    out->push_back({2, core::clock().now()});  // never: the object is gone
  }
  void begin() { startSequence(revealLike()); }
  // Takes a while on a real clock before it starts the reveal.
  core::ManualClock* slowClock = nullptr;
  void onUpdate() override {
    if (!slowClock) return;
    slowClock->advance(7'000);
    begin();
    slowClock = nullptr;
  }
  static core::ClassInfo describe() { return core::describe<stepper>("stepper").op("begin", &stepper::begin); }
};

class SequenceTest : public RuntimeTest {
 protected:
  SequenceTest() {
    core::components().add(stepper::describe());
    writeScene(0, R"j({"objects": [{"name": "Panel", "children": [{"name": "S", "components": [{"class": "stepper"}]}]}]})j");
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

TEST_F(SequenceTest, ASequenceStartedInAFrameCountsFromTheFramesTime) {
  frames(1);
  s->slowClock = &clock_;
  frames(1);  // at 33'333 µs; its onUpdate takes 7 ms
  ASSERT_EQ(s->steps.size(), 1u);
  EXPECT_EQ(s->steps[0].second, core::frameTime(2));
  clock_.set(core::frameTime(2) + 600'000);
  engine().frame();
  EXPECT_EQ(s->steps.size(), 2u);  // due 0.6 s after the frame's time, not after the slow work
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
  EXPECT_EQ(engine().nextWake(), std::nullopt);
}

// The rule: a sequence runs on while its object is hidden, whether a parent is hidden from
// outside or the sequence hides its own object.
TEST_F(SequenceTest, SequencesRunOnWhileTheirObjectIsHidden) {
  s->begin();  // at t = 0
  engine().find("Panel")->setActive(false);
  frames(60);
  ASSERT_EQ(s->steps.size(), 3u);
  EXPECT_EQ(s->steps[2].second, 1'000'000);

  s->steps.clear();
  object("Panel")->setActive(true);
  s->startSequence(s->hideThenShow());  // at 1 s
  EXPECT_EQ(engine().find("S"), nullptr);
  frames(30);
  ASSERT_EQ(s->steps.size(), 2u);
  EXPECT_EQ(s->steps[1].second, 1'500'000);
  EXPECT_NE(engine().find("S"), nullptr);
}

TEST_F(SequenceTest, StepsMayStartMoreSequencesOnTheSameComponent) {
  s->begin();                            // one sequence already running beside the others
  s->startSequence(s->spawner(40));      // its second step starts forty more, at 0.1 s
  frames(6);                             // 0.1 s
  // Each newcomer ran its first step inside the step that started it, then its next (due at
  // once) in the same frame; the spawner's own step ran to its end.
  ASSERT_EQ(s->steps.size(), 1u + 40 + 40 + 1);
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(std::count(s->steps.begin(), s->steps.end(), std::pair<int, core::Micros>{100 + i, 100'000}), 1);
    EXPECT_EQ(std::count(s->steps.begin(), s->steps.end(), std::pair<int, core::Micros>{1100 + i, 100'000}), 1);
  }
  frames(30);  // 0.6 s: the spawner ended at 0.2 s, the children at 0.4 s; the reveal's 0.6 s step
  EXPECT_EQ(std::count_if(s->steps.begin(), s->steps.end(), [](auto& st) { return st.first >= 2100; }), 40);
  EXPECT_EQ(std::count(s->steps.begin(), s->steps.end(), std::pair<int, core::Micros>{2, 200'000}), 1);
  EXPECT_EQ(std::count(s->steps.begin(), s->steps.end(), std::pair<int, core::Micros>{1, 600'000}), 1);
  frames(24);  // 1.0 s
  EXPECT_FALSE(s->hasSequences());
}

TEST_F(SequenceTest, AComponentDestroyedByItsOwnStepRunsNoFurtherStep) {
  std::vector<std::pair<int, core::Micros>> ran;
  s->out = &ran;
  s->startSequence(s->selfDestroy());
  s->startSequence(s->twelveTenths());  // a second sequence on the same component
  ASSERT_EQ(ran.size(), 1u);             // twelveTenths' first step
  frames(12);                            // 0.2 s: both due in this frame; selfDestroy runs first
  EXPECT_THAT(ran, ::testing::Contains(std::pair<int, core::Micros>{1, 200'000}));
  // Neither selfDestroy's next step nor twelveTenths' step of 0.2 s (both would log {2, 0.2 s}).
  EXPECT_THAT(ran, ::testing::Not(::testing::Contains(std::pair<int, core::Micros>{2, 200'000})));
  // Removed between frames, its sequences with it; the frames after touch nothing of it.
  EXPECT_EQ(object("S"), nullptr);
  frames(120);
  EXPECT_EQ(engine().nextWake(), std::nullopt);
}

}  // namespace
}  // namespace runtime_test
