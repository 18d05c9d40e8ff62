// Each effect plays its own clip at the player's volume as the scene sets it.
#include "audio/sounds_engine.h"
#include "tests/support/runtime_fixture.h"

namespace runtime_test {
namespace {

// Clip names that differ from the effect names, so a shortcut that picks the wrong index shows.
const char* kScene = R"j({"objects": [
  {"name": "SoundPlayer", "audio": {}, "components": [{"class": "soundsEngine", "volume": 0.35,
    "soundToPlay": ["clip0", "clip1", "clip2", "clip3", "clip4", "clip5", "clip6", "clip7"]}]}
]})j";

class SoundShortcutsTest : public RuntimeTest {
 protected:
  SoundShortcutsTest() {
    core::components().add(soundsEngine::describe());
    writeScene(0, kScene);
    engine().loadSceneNow(0);
    frames(1);
  }
  soundsEngine& player() { return *soundsEngine::Instance(); }
};

TEST_F(SoundShortcutsTest, EveryShortcutPlaysItsEffect) {
  const std::pair<void (soundsEngine::*)(), const char*> cases[] = {
      {&soundsEngine::PlayMenuSound, "clip0"},        {&soundsEngine::PlayCorrectSound, "clip1"},
      {&soundsEngine::PlayWrongAnswerSound, "clip2"}, {&soundsEngine::PlayHintSound, "clip6"},
      {&soundsEngine::PlayCoinSound, "clip7"},
  };
  for (const auto& [shortcut, clip] : cases) {
    audio_.played.clear();
    audio_.shotVolumes.clear();
    (player().*shortcut)();
    EXPECT_EQ(audio_.played, std::vector<std::string>{std::string("shot ") + clip});
    EXPECT_EQ(audio_.shotVolumes, std::vector<float>{0.35f}) << clip;
  }
}

TEST_F(SoundShortcutsTest, PlaySoundPlaysTheClipAtTheEffectsIndex) {
  for (int i = 0; i < kSoundCount; ++i) {
    audio_.played.clear();
    player().PlaySound(static_cast<Sound>(i));
    EXPECT_EQ(audio_.played, std::vector<std::string>{"shot clip" + std::to_string(i)});
  }
  EXPECT_EQ(audio_.shotVolumes, std::vector<float>(kSoundCount, 0.35f));
}

}  // namespace
}  // namespace runtime_test
