// When the engine next has work of its own: a window sleeps until then, or until input.
#include "tests/support/runtime_fixture.h"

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

// Needs fixed steps: it overrides onFixedUpdate.
class mover : public core::Component {
 public:
  int steps = 0;
  void onFixedUpdate() override { ++steps; }
  static core::ClassInfo describe() { return core::describe<mover>("mover"); }
};

// Needs every frame: it overrides onUpdate (a poll of a flag another thread sets).
class poller : public core::Component {
 public:
  void onUpdate() override {}
  static core::ClassInfo describe() { return core::describe<poller>("poller"); }
};

// Overrides onUpdate but says it only reacts to what taps change.
class tapWatcher : public core::Component {
 public:
  void onUpdate() override {}
  bool usesEveryFrame() const override { return false; }
  static core::ClassInfo describe() { return core::describe<tapWatcher>("tapWatcher"); }
};

class WakeTest : public RuntimeTest {
 protected:
  WakeTest() {
    core::components().add(waiter::describe());
    core::components().add(mover::describe());
    core::components().add(poller::describe());
    core::components().add(tapWatcher::describe());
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
  writeScene(1, R"j({"objects": [{"name": "Menu", "text": "idle"}]})j");
  engine().loadSceneNow(0);
  // The first frame; the first fixed step (which shows that the waiter has no use for them);
  // the step at 2 s, which loads the menu; then nothing until input.
  EXPECT_EQ(runUntilIdle(), (std::vector<core::Micros>{0, 20'000, 2'000'000}));
  EXPECT_EQ(engine().currentScene(), 1);
  EXPECT_EQ(engine().nextWake(), std::nullopt);
}

TEST_F(WakeTest, FixedStepsAndEveryFrameWakeOnlyWhileAShownComponentUsesThem) {
  writeScene(0, R"j({"objects": [{"name": "Body", "components": [{"class": "mover"}]},
                                 {"name": "Poll", "active": false, "components": [{"class": "poller"}]},
                                 {"name": "Taps", "components": [{"class": "tapWatcher"}]}]})j");
  engine().loadSceneNow(0);
  clock_.set(5'000);
  engine().frame();
  EXPECT_EQ(engine().nextWake(), 20'000);  // the next step of the grid
  clock_.set(20'000);
  engine().frame();
  EXPECT_EQ(object("Body")->getComponent<mover>()->steps, 1);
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
