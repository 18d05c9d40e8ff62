/*
 * Gives runtime tests an engine that runs without real time or real devices. A test writes its
 * scenes as JSON, and the first call to engine() builds the engine from the files registered so
 * far. Each step of frames() then sets the manual clock and runs one engine frame. The component's
 * callbacks append to one journal shared by the whole process, which the fixture empties before
 * each test.
 */
#pragma once
// A runtime on a manual clock with scene files written to a temp folder, and a component that
// records its callbacks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <thread>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/reflect.h"
#include "runtime/engine.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"

namespace runtime_test {

inline std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

// Writes "<callback> <object>" to the journal; its fields cover every kind a scene can set.
class recorder : public core::Component {
 public:
  core::Object* other = nullptr;
  core::Text* label = nullptr;
  std::vector<core::Button*> buttons;
  std::vector<core::Sprite> looks;
  float speed = 0;
  int count = 0;
  Sound sound = Sound::none;
  int presses = 0;
  // Stays -1 until pick runs, so a pick of index 0 can be told from no call.
  int lastArg = -1;

  void onCreate() override { journal().push_back("create " + gameObject().name()); }
  void onStart() override { journal().push_back("start " + gameObject().name()); }
  void onUpdate() override {
    // Only the first update is written, so running many frames doesn't flood the journal.
    if (updates++ == 0) journal().push_back("update " + gameObject().name());
  }
  void poke() { ++presses; }
  void pick(int i) { lastArg = i; }

  static core::ClassInfo describe() {
    return core::describe<recorder>("recorder")
        .field("other", &recorder::other)
        .widget("label", &recorder::label)
        .widgets("buttons", &recorder::buttons)
        .field("looks", &recorder::looks)
        .field("speed", &recorder::speed)
        .field("count", &recorder::count)
        .field("sound", &recorder::sound)
        .state("presses", &recorder::presses)
        .op("poke", &recorder::poke)
        .op("pick", &recorder::pick);
  }

 private:
  int updates = 0;
};

class RuntimeTest : public ::testing::Test {
 protected:
  RuntimeTest() {
    core::components().add(recorder::describe());
    journal().clear();
  }
  ~RuntimeTest() override {
    // The engine goes while the clock, the fakes and the platform scope still exist. If a derived
    // fixture has already reset it, this does nothing.
    engine_.reset();
  }

  std::string writeScene(int index, const std::string& json) {
    auto file = (dir_ / (std::to_string(index) + "-scene.json")).string();
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned. Writing the same index again replaces the file.
    std::ofstream(file) << json;
    files_[index] = file;
    return file;
  }
  runtime::Engine& engine() {
    if (!engine_) {
      engine_ = std::make_unique<runtime::Engine>(files_);
      core::platform().scenes = engine_.get();
    }
    return *engine_;
  }
  // Any object by name, shown or not.
  runtime::GameObject* object(const std::string& name) {
    // Depth first, a parent before its children, and scene roots before persistent ones: with
    // duplicate names the first match wins, and null means none.
    std::function<runtime::GameObject*(runtime::GameObject&)> visit = [&](runtime::GameObject& o) -> runtime::GameObject* {
      if (o.name() == name) return &o;
      for (auto& c : o.children())
        if (auto* f = visit(*c)) return f;
      return nullptr;
    };
    for (auto* list : {&engine().sceneRoots(), &engine().persistentRoots()})
      for (auto& r : *list)
        if (auto* f = visit(*r)) return f;
    return nullptr;
  }
  // One frame of 1/60 s.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      ++frame_;
      // Time is set from the running frame number, not added up: frames(2) then frames(3) ends at
      // frameTime(5).
      clock_.set(core::frameTime(frame_));
      engine().frame();
    }
  }

  // Declaration order matters from here: platform_ takes the addresses of the members above it,
  // and scope_ takes platform_.
  core::ManualClock clock_;
  testing_support::FakeResources resources_;
  testing_support::FakeAudio audio_;
  core::MainQueue queue_;
  core::Platform platform_{.clock = &clock_, .resources = &resources_, .audio = &audio_, .mainQueue = &queue_};
  testing_support::PlatformScope scope_{platform_};
  // A name of its own, not the test's: a parameterised test's name holds a "/".
  testing_support::TempDir tempDir_{"pq-runtime"};
  std::filesystem::path dir_ = tempDir_.path();
  std::map<int, std::string> files_;
  std::unique_ptr<runtime::Engine> engine_;
  long long frame_ = 0;
};

}  // namespace runtime_test
