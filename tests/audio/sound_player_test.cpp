// The sound player and the music carrier in real scenes on the manual clock.
#include "audio/bg_sound.h"
#include "audio/sounds_engine.h"
#include "tests/support/runtime_fixture.h"

namespace runtime_test {
namespace {

// Runs the sound player and the music carrier as scene components and reads what they started from
// the fixture's audio log, where effects appear as "shot <clip>" and music as "music <clip>". The
// fixture loads scene 0, which holds the first instances; scene 1 holds rivals and is loaded by
// the duplicate test alone. A test must run a frame before it expects sound from the player, and
// the Music object starts inactive, so its clip waits for setActive.
const char* kPlayerScene = R"j({"objects": [
  {"name": "SoundPlayer", "audio": {}, "components": [{"class": "soundsEngine",
    "soundToPlay": ["menu", "correctAnswer", "wrongAnswer", "winner", "quiz", "card", "hint", "coin"]}]},
  {"name": "Music", "active": false, "audio": {"clip": "music", "loop": true, "playOnAwake": true},
   "components": [{"class": "bgSound"}]}
]})j";

// The menu of a build that (by mistake or for testing) carries its own player and music.
const char* kDuplicateScene = R"j({"objects": [
  {"name": "SoundPlayer2", "audio": {}, "components": [{"class": "soundsEngine", "soundToPlay": ["other"]}]},
  {"name": "Music2", "audio": {"clip": "othermusic", "loop": true, "playOnAwake": true},
   "components": [{"class": "bgSound"}]}
]})j";

class SoundPlayerTest : public RuntimeTest {
 protected:
  // Both classes are registered before the load because the scene text refers to them by class
  // name. Scene 1 is written here but not loaded.
  SoundPlayerTest() {
    core::components().add(soundsEngine::describe());
    core::components().add(bgSound::describe());
    writeScene(0, kPlayerScene);
    writeScene(1, kDuplicateScene);
    engine().loadSceneNow(0);
  }
  int count(const std::string& what) const { return static_cast<int>(std::count(audio_.played.begin(), audio_.played.end(), what)); }
};

TEST_F(SoundPlayerTest, NothingPlaysBeforeTheFirstFrameOrForNone) {
  ASSERT_NE(soundsEngine::Instance(), nullptr);
  soundsEngine::Instance()->PlaySound(Sound::coin);  // created, but no first frame yet
  frames(1);
  // A frame has run by now, so this silence comes from Sound::none and not from the player still
  // waiting to start.
  soundsEngine::Instance()->PlaySound(Sound::none);
  EXPECT_TRUE(audio_.played.empty());
  soundsEngine::Instance()->PlayCoinSound();
  EXPECT_EQ(audio_.played, std::vector<std::string>{"shot coin"});
}

TEST_F(SoundPlayerTest, EffectsInQuickSuccessionAreAllPlayedAsOneShots) {
  frames(1);
  testing_support::TraceRecorder trace;
  soundsEngine::Instance()->PlayCorrectSound();
  soundsEngine::Instance()->PlaySound(Sound::card);
  soundsEngine::Instance()->PlayHintSound();
  EXPECT_EQ(audio_.played, (std::vector<std::string>{"shot correctAnswer", "shot card", "shot hint"}));
  // The trace holds the effect's number, which is also its index in soundToPlay: correctAnswer is
  // 1, card 5 and hint 6.
  EXPECT_EQ(trace.of("sound"), (std::vector<std::string>{"1", "5", "6"}));
}

TEST_F(SoundPlayerTest, ASecondPlayerAndCarrierRemoveThemselvesAndTheFirstPlayOn) {
  frames(1);
  soundsEngine* first = soundsEngine::Instance();
  object("Music")->setActive(true);  // the splash's step
  ASSERT_NE(bgSound::Instance(), nullptr);
  bgSound* carrier = bgSound::Instance();
  EXPECT_EQ(count("music music"), 1);

  core::scenes().loadScene(1);
  frames(2);
  EXPECT_EQ(engine().currentScene(), 1);
  EXPECT_EQ(soundsEngine::Instance(), first);
  EXPECT_EQ(bgSound::Instance(), carrier);
  EXPECT_EQ(engine().find("SoundPlayer2"), nullptr);
  EXPECT_EQ(engine().find("Music2"), nullptr);
  EXPECT_EQ(count("music othermusic"), 0);  // the newcomer's music never started
  EXPECT_EQ(count("music music"), 1);       // and the first was not restarted
  audio_.played.clear();
  first->PlayMenuSound();
  EXPECT_EQ(audio_.played, std::vector<std::string>{"shot menu"});
}

TEST_F(SoundPlayerTest, AScenesFewerClipsLeaveTheMissingEffectsSilent) {
  frames(1);
  // Indices 0 and 1 remain, while coin is index 7, so the lookup falls past the end and must stay
  // silent.
  soundsEngine::Instance()->soundToPlay.resize(2);
  soundsEngine::Instance()->PlaySound(Sound::coin);
  EXPECT_TRUE(audio_.played.empty());
}

}  // namespace
}  // namespace runtime_test
