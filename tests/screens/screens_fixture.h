#pragma once
// The screens' controllers in scenes on the manual clock, with every service faked: a memory
// store, recorded analytics, ads and game services that journal their calls, a device that
// records the links it opens, and the real sound player whose one-shots the fake audio records.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "build_settings.h"

#include "audio/hit_obj_sound.h"
#include "audio/obj_move_helper.h"
#include "audio/obj_picture.h"
#include "audio/obj_sound.h"
#include "audio/sounds_engine.h"
#include "localization/base_screen_lang.h"
#include "localization/language_manager.h"
#include "localization/screen_lang.h"
#include "screens/main_engine.h"
#include "screens/settings_engine.h"
#include "screens/winnner_engine.h"
#include "services/leaderboard_manager.h"
#include "tests/support/fake_device.h"
#include "tests/support/runtime_fixture.h"
#include "tests/services/services_fixture.h"

namespace screens_test {

// The systems the splash brings: the sound player (one clip per effect, named after it, at a
// volume of its own) and the text manager.
inline const char* kSystemsScene = R"j({"objects": [
  {"name": "SoundPlayer", "audio": {}, "components": [{"class": "soundsEngine", "volume": 0.8,
    "soundToPlay": ["menu", "correctAnswer", "wrongAnswer", "winner", "quiz", "card", "hint", "coin"]}]},
  {"name": "TextManager", "components": [{"class": "languageManager"}]}
]})j";

inline std::string readAsset(const std::string& relative) {
  std::ifstream in(std::string(build_settings::assetsDir) + "/" + relative);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class ScreensTest : public runtime_test::RuntimeTest {
 protected:
  ScreensTest() : sdk_(journal_), services_(journal_) {
    auto& r = core::components();
    for (core::ClassInfo info : {soundsEngine::describe(), languageManager::describe(), mainEngine::describe(),
                                 winnnerEngine::describe(), mainScreenLang::describe(), gameScreenLang::describe(),
                                 winnerScreenLang::describe(), goScreenLang::describe(),
                                 leaderboardManager::describe(), hitObjSound::describe(), objSound::describe(),
                                 objMoveHelper::describe(), objPicture::describe(), settingsEngine::describe()})
      r.add(std::move(info));
    core::Platform& p = core::platform();
    p.store = &store_;
    p.random = &random_;
    p.device = &device_;
    p.ads = &sdk_;
    p.gameServices = &services_;
    p.analytics = &analytics_;
    adManager::resetForTests();
    leaderboardManager::resetForTests();
  }
  ~ScreensTest() override {
    adManager::resetForTests();
    leaderboardManager::resetForTests();
    engine_.reset();  // before the fakes its components may still reach
  }

  // The systems scene as index 0, the given scene as 1; loads 0 and runs its first frame.
  void startWith(const std::string& sceneJson) {
    writeScene(0, kSystemsScene);
    writeScene(1, sceneJson);
    engine().loadSceneNow(0);
    frames(1);
  }
  void loadScene(int index) {
    core::scenes().loadScene(index);
    frames(2);  // the load between frames, then the new scene's first frame
  }
  // Presses a shown button, as a tap does.
  void tap(const std::string& name) {
    runtime::GameObject* b = engine().findShownButton(name);
    ASSERT_NE(b, nullptr) << "no shown button " << name;
    engine().press(*b);
  }
  bool shown(const std::string& name) {
    auto* o = object(name);
    return o && o->isShown();
  }
  std::string text(const std::string& name) {
    auto* o = object(name);
    return o && o->text() ? o->text()->text() : "<no text>";
  }
  std::vector<std::string> events() const {
    std::vector<std::string> out;
    for (auto& s : analytics_.sent) out.push_back(s.name);
    return out;
  }
  std::vector<std::string> ssLines() const {
    std::vector<std::string> out;
    for (auto& l : trace_.logs())
      if (l.rfind("SS! ex: ", 0) == 0) out.push_back(l);
    return out;
  }
  int sceneLoads(int index) const {
    const auto loads = trace_.of("scene");
    return static_cast<int>(std::count(loads.begin(), loads.end(), std::to_string(index)));
  }
  // The effects played since the last call, by clip name, and the volume of each.
  std::vector<std::string> takeSounds() {
    std::vector<std::string> out;
    for (auto& p : audio_.played)
      if (p.rfind("shot ", 0) == 0) out.push_back(p.substr(5));
    audio_.played.clear();
    return out;
  }

  services_test::Journal journal_;
  testing_support::MemoryStore store_;
  testing_support::ScriptedRandom random_;
  testing_support::FakeDevice device_;
  services_test::FakeSdk sdk_;
  services_test::FakeGameServices services_;
  testing_support::FakeAnalytics analytics_;
  testing_support::TraceRecorder trace_;
};

}  // namespace screens_test
