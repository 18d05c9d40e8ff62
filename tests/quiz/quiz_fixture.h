/*
 * Runs the quiz scene from the assets, beside two tiny scenes written to a temporary directory, in
 * an engine stepped sixty frames to the second. Construction installs the fakes as the global
 * platform, loads scene 0 and runs one frame. A test then enters scene 2, moves time by frames or
 * seconds, and reads the outcome from the objects, the store and the journal. Destruction puts the
 * previous platform back.
 */
#pragma once
// The real game scene on a manual clock with every service faked: the random draws scripted, the
// advertising SDK, game services, links and sounds written into journals a test reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/register_components.h"
#include "build_settings.h"
#include "core/reflect.h"
#include "progress/utility_engine.h"
#include "quiz/game_engine.h"
#include "runtime/engine.h"
#include "services/ad_manager.h"
#include "services/leaderboard_manager.h"
#include "tests/support/fake_device.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"
#include "tests/services/services_fixture.h"

struct gameEngineTestAccess {
  static int rank(const gameEngine& g) { return g.rank; }
  static bool paused(const gameEngine& g) { return g.paused; }
  static bool canAnswer(const gameEngine& g) { return g.canAnswer; }
  static int countHint(const gameEngine& g) { return g.countHint; }
  static void setCPoint(gameEngine& g) { g.setCPoint(); }
  static void setRank(gameEngine& g, int r) { g.rank = r; }
  static double photoPatience() { return gameEngine::kPhotoPatience; }
};

namespace quiz_test {

class QuizTest : public ::testing::Test {
 protected:
  QuizTest() {
    app::registerComponents();
    adManager::resetForTests();
    leaderboardManager::resetForTests();
    // Each temporary stream closes at the end of its statement, so the files are complete before
    // the engine gets their paths. The order of soundToPlay counts: the flow traces know the card
    // sound as 5, its place here from 0.
    std::ofstream(dir_ / "0-systems.json") << R"({"objects": [
      {"name": "GameSystems", "components": [{"class": "utilityEngine"}]},
      {"name": "SoundPlayer", "audio": {}, "components": [{"class": "soundsEngine",
        "soundToPlay": ["menu", "correctAnswer", "wrongAnswer", "winner", "quiz", "card", "hint", "coin"]}]}]})";
    std::ofstream(dir_ / "1-menu.json") << R"({"objects": [{"name": "Menu"}]})";
    engine_ = std::make_unique<runtime::Engine>(std::map<int, std::string>{
        {0, dir_ / "0-systems.json"}, {1, dir_ / "1-menu.json"}, {2, std::string(build_settings::assetsDir) + "/scenes/2-game.json"}});
    platform_.scenes = engine_.get();
    // This installs a copy, so scenes must be set before it, and a later swap of a service belongs
    // on core::platform(), not on platform_. Scene 0 loads after it to find the fakes.
    core::platform() = platform_;
    engine_->loadSceneNow(0);
    frames(1);
  }
  ~QuizTest() override {
    // The engine goes while the fakes are still installed, so whatever its components do on the
    // way out cannot reach the restored platform.
    engine_.reset();
    adManager::resetForTests();
    core::platform() = saved_;
  }

  // The game screen, its first frame run; `checkpoint` is the stored one it opens at.
  gameEngine& enterGame(int checkpoint = 0) {
    store_.ints["GAMECHECKPOINT"] = checkpoint;
    engine_->loadSceneNow(2);
    frames(1);
    return quiz();
  }
  gameEngine& quiz() {
    auto* g = dynamic_cast<gameEngine*>(engine_->liveComponent("gameEngine"));
    if (!g) throw std::logic_error("no game screen");
    return *g;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      ++frame_;
      // Time is computed from the frame count, not summed, so rounding does not pile up: in
      // microseconds, frame 1 is at 16667, frame 2 at 33333 and frame 3 at 50000.
      clock_.set((frame_ * 1'000'000 + 30) / 60);
      engine_->frame();
    }
  }
  void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
  // The answer button whose label is (or is not) the right name, first in order; -1 if none.
  int answerIndex(bool right) {
    gameEngine& g = quiz();
    // Hidden buttons are skipped, so a wrong answer that a hint took away is not picked.
    for (int i = 0; i < 4; ++i)
      if (g.buttons[i]->owner().isShown() && (g.buttonsTexts[i]->text() == g.rightName()) == right) return i;
    return -1;
  }
  runtime::GameObject& object(const std::string& name) {
    for (auto* list : {&engine_->sceneRoots(), &engine_->persistentRoots()})
      for (auto& r : *list)
        if (auto* o = findIn(*r, name)) return *o;
    throw std::logic_error("no object " + name);
  }
  void call(const std::string& op, long long arg = 0) {
    const core::OpInfo* info = core::components().find("gameEngine")->op(op);
    // The assertion returns from this helper only: an unknown name fails the test, but its later
    // lines still run.
    ASSERT_TRUE(info) << op;
    info->call(quiz(), arg);
  }
  std::string look(int button) { return quiz().buttons[button]->image()->sprite().name; }
  int journalCount(const std::string& line) const { return static_cast<int>(std::count(journal_.begin(), journal_.end(), line)); }

  testing_support::TempDir dir_;
  core::ManualClock clock_;
  testing_support::MemoryStore store_;
  testing_support::ScriptedRandom random_;
  testing_support::FakeResources resources_{build_settings::assetsDir};  // the demo roster
  testing_support::FakeAudio audio_;
  testing_support::FakeDevice device_;
  core::MainQueue queue_;
  services_test::Journal journal_;
  services_test::FakeSdk ads_{journal_};
  services_test::FakeGameServices services_{journal_};
  testing_support::FakeAnalytics analytics_;
  // Taken while the members are initialised, before the constructor's body replaces the platform.
  core::Platform saved_ = core::platform();
  core::Platform platform_{.store = &store_, .random = &random_, .clock = &clock_, .resources = &resources_,
                           .audio = &audio_, .device = &device_, .mainQueue = &queue_, .ads = &ads_,
                           .gameServices = &services_, .analytics = &analytics_};
  std::unique_ptr<runtime::Engine> engine_;
  long long frame_ = 0;

 private:
  // Depth first, parent before children: of several objects with one name the first met wins,
  // shown or hidden.
  static runtime::GameObject* findIn(runtime::GameObject& o, const std::string& name) {
    if (o.name() == name) return &o;
    for (auto& c : o.children())
      if (auto* f = findIn(*c, name)) return f;
    return nullptr;
  }
};

}  // namespace quiz_test
