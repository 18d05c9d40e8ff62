// When the engine next has work of its own: a window sleeps until then, or until input.
#include "testing/runtime_fixture.h"

namespace runtime_test {
namespace {

// Like the splash: waits 2 s after its first frame, then loads the next scene.
class waiter : public core::Component {
 public:
  void onStart() override { startSequence(run()); }
  core::Sequence run() {
    co_await core::wait(2.0);
    core::scenes().loadScene(1);
  }
  static core::ClassInfo describe() { return core::describe<waiter>("waiter"); }
};

class mover : public core::Component {
 public:
  bool usesFixedSteps() const override { return true; }
  static core::ClassInfo describe() { return core::describe<mover>("mover"); }
};

class poller : public core::Component {
 public:
  bool usesEveryFrame() const override { return true; }
  static core::ClassInfo describe() { return core::describe<poller>("poller"); }
};

class WakeTest : public RuntimeTest {
 protected:
  WakeTest() {
    core::components().add(waiter::describe());
    core::components().add(mover::describe());
    core::components().add(poller::describe());
  }
  // A window loop on the manual clock: sleeps until the engine's next wake, runs a frame.
  std::vector<core::Micros> runUntilIdle() {
    std::vector<core::Micros> frameTimes;
    while (auto wake = engine().nextWake()) {
      if (frameTimes.size() > 1000) break;
      clock_.set(std::max(*wake, clock_.now()));
      engine().frame();
      frameTimes.push_back(clock_.now());
    }
    return frameTimes;
  }
};

TEST_F(WakeTest, AWaitingSequenceWakesTheLoopOnlyWhenItsStepIsDue) {
  writeScene(0, R"j({"objects": [{"name": "Splash", "components": [{"class": "waiter"}]}]})j");
  writeScene(1, R"j({"objects": [{"name": "Menu", "components": [{"class": "recorder"}]}]})j");
  engine().loadSceneNow(0);
  // The first frame, the step at 2 s (which loads the menu), the menu's first frame; then
  // nothing until input.
  EXPECT_EQ(runUntilIdle(), (std::vector<core::Micros>{0, 2'000'000, 2'000'000}));
  EXPECT_EQ(engine().currentScene(), 1);
  EXPECT_EQ(engine().nextWake(), std::nullopt);
}

TEST_F(WakeTest, FixedStepsAndEveryFrameWakeOnlyWhileTheirComponentsAreShown) {
  writeScene(0, R"j({"objects": [{"name": "Body", "components": [{"class": "mover"}]},
                                 {"name": "Poll", "active": false, "components": [{"class": "poller"}]}]})j");
  engine().loadSceneNow(0);
  clock_.set(5'000);
  engine().frame();
  EXPECT_EQ(engine().nextWake(), 20'000);  // the next step of the grid
  clock_.set(20'000);
  engine().frame();
  EXPECT_EQ(engine().nextWake(), 40'000);
  object("Body")->setActive(false);
  EXPECT_EQ(engine().nextWake(), std::nullopt);

  object("Poll")->setActive(true);
  EXPECT_EQ(engine().nextWake(), clock_.now());  // created: its first frame is due
  engine().frame();
  EXPECT_EQ(engine().nextWake(), clock_.now());  // and every frame after
  object("Poll")->setActive(false);
  EXPECT_EQ(engine().nextWake(), std::nullopt);
}

TEST_F(WakeTest, PostedWorkAndSceneLoadsAreDueAtOnce) {
  writeScene(0, R"j({"objects": []})j");
  engine().loadSceneNow(0);
  engine().frame();
  ASSERT_EQ(engine().nextWake(), std::nullopt);
  int woken = 0;
  queue_.setWaker([&] { ++woken; });
  std::thread([&] { queue_.post([] {}); }).join();
  EXPECT_EQ(woken, 1);  // a sleeping window is told
  EXPECT_EQ(engine().nextWake(), clock_.now());
  engine().frame();
  EXPECT_EQ(engine().nextWake(), std::nullopt);
  core::scenes().loadScene(0);
  EXPECT_EQ(engine().nextWake(), clock_.now());
  queue_.setWaker({});
}

}  // namespace
}  // namespace runtime_test
