/*
 * Checks sound playback at two levels: the events a run reports, and the state of the SDL mixer
 * behind SdlAudio. The parameterised test drives NullAudio and SdlAudio through the shared
 * core::Audio interface and expects the same trace from both. The fixture tests play generated wav
 * files on SDL's dummy driver, then ask the mixer library which channels run and how loud they
 * are. Mixer and event state belong to the process, so the driver variable has to be set before an
 * SdlAudio is built, and its lifetime matters to the tests that follow volumes or window events.
 */
#include "platform/sdl/audio.h"
#include "platform/sdl/mixer_library.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "sdl_fixtures.h"

namespace {

using namespace platform_sdl;
using sdl_test::ScopedEnv;
using sdl_test::TraceRecorder;

struct Backend {
  const char* name;
  const char* audioDriver;  // for SdlAudio; nullptr: NullAudio
};

class AudioTraceTest : public ::testing::TestWithParam<Backend> {};

// Whatever plays the sound (or nothing does), a run reports the same events.
TEST_P(AudioTraceTest, VolumeAndMusicAreReportedAlike) {
  sdl_test::TempDir game;
  sdl_test::writeWav(game / "sounds/music.wav", 0.2);
  SdlResources res(game.str(), game.str());
  std::unique_ptr<ScopedEnv> env;
  // Declared after res and env, so it is destroyed before them: SdlAudio is given a pointer to
  // res, and the driver setting stays in place until the device is gone.
  std::unique_ptr<core::Audio> audio;
  TraceRecorder trace;
  if (GetParam().audioDriver) {
    env = std::make_unique<ScopedEnv>("SDL_AUDIODRIVER", GetParam().audioDriver);
    audio = std::make_unique<SdlAudio>(&res);
  } else {
    audio = std::make_unique<NullAudio>();
  }
  EXPECT_FLOAT_EQ(audio->masterVolume(), 1);
  // Out-of-range values are clamped before they are stored and reported: 2 becomes "1" and -1
  // becomes "0". Setting 1 twice is reported twice, so a repeat is not swallowed.
  const std::pair<float, const char*> settings[] = {{0.f, "0"}, {1.f, "1"}, {1.f, "1"},  {0.5f, "0.5"},
                                                    {0.25f, "0.25"}, {2.f, "1"}, {-1.f, "0"}};
  std::vector<std::string> expected;
  for (auto [v, text] : settings) {
    audio->setMasterVolume(v);
    expected.push_back(text);
    EXPECT_FLOAT_EQ(audio->masterVolume(), v < 0 ? 0 : v > 1 ? 1 : v) << v;
  }
  EXPECT_EQ(trace.of("volume"), expected);

  audio->playMusic(core::Clip{"music"}, true, 0.7f);
  audio->playMusic(core::Clip{}, true, 0.7f);  // no clip: nothing starts
  audio->playOneShot(core::Clip{"music"}, 1);
  EXPECT_EQ(trace.of("music"), std::vector<std::string>{"music"});
  // The one-shot leaves no "sound" event with any backend, even though its clip exists.
  EXPECT_TRUE(trace.of("sound").empty());
}

// The three cases cover no SDL audio at all, a driver that opens, and a driver name SDL cannot
// find, which leaves SdlAudio without a device.
INSTANTIATE_TEST_SUITE_P(Backends, AudioTraceTest,
                         ::testing::Values(Backend{"null", nullptr}, Backend{"mixer", "dummy"},
                                           Backend{"noDevice", "no_such_driver"}),
                         [](const auto& info) { return std::string(info.param.name); });

class SdlAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sdl_test::writeWav(game / "sounds/card.wav", 8);
    sdl_test::writeWav(game / "sounds/music.wav", 8);
  }
  // The directory comes before res because members are initialised in order and res takes its
  // path. The wav files are written later, in SetUp, so res exists before they do.
  sdl_test::TempDir game;
  SdlResources res{game.str(), game.str()};
  ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
};

// The channels playing now, with their volumes.
std::vector<int> playingVolumes() {
  std::vector<int> out;
  // AllocateChannels(-1) and Volume(ch, -1) query without changing anything. Asking for the
  // current count also covers channels added during the test.
  for (int ch = 0; ch < platform_sdl::mixerLibrary()->AllocateChannels(-1); ++ch)
    if (platform_sdl::mixerLibrary()->Playing(ch)) out.push_back(platform_sdl::mixerLibrary()->Volume(ch, -1));
  // Sorting frees the result from which channel the mixer picked for which effect.
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(SdlAudioTest, EffectsOverlapEachAtItsOwnVolume) {
  SdlAudio audio(&res);
  ASSERT_TRUE(audio.deviceOpen());
  audio.playOneShot(core::Clip{"card"}, 1);
  audio.playOneShot(core::Clip{"card"}, 0.5f);
  audio.playOneShot(core::Clip{"card"}, 0.25f);
  // The mixer's full volume is 128, so 1, 0.5 and 0.25 give 128, 64 and 32, listed here in
  // ascending order.
  EXPECT_EQ(playingVolumes(), (std::vector<int>{32, 64, 128}));
}

TEST_F(SdlAudioTest, MoreEffectsThanChannelsStillCutNothingShort) {
  SdlAudio audio(&res);
  ASSERT_TRUE(audio.deviceOpen());
  // SDL_mixer starts with 8 channels, so 20 overlapping effects fit only if more are allocated.
  for (int i = 0; i < 20; ++i) audio.playOneShot(core::Clip{"card"}, 1);
  EXPECT_EQ(platform_sdl::mixerLibrary()->Playing(-1), 20);
}

TEST_F(SdlAudioTest, TheMasterVolumeSilencesEffectsAndMusicAtOnceWithoutStoppingThem) {
  {
    SdlAudio before(&res);  // the mixer's volumes outlive a device; a new one starts at full
    before.setMasterVolume(0);
  }
  SdlAudio audio(&res);
  ASSERT_TRUE(audio.deviceOpen());
  audio.playOneShot(core::Clip{"card"}, 1);
  audio.playMusic(core::Clip{"music"}, true, 0.5f);
  ASSERT_TRUE(platform_sdl::mixerLibrary()->PlayingMusic());
  EXPECT_EQ(platform_sdl::mixerLibrary()->MasterVolume(-1), 128);
  // Music has its own volume, which the mixer's master does not cover, so both are read
  // throughout. Here it is 0.5 of 128.
  EXPECT_EQ(platform_sdl::mixerLibrary()->VolumeMusic(-1), 64);

  audio.setMasterVolume(0);
  EXPECT_EQ(platform_sdl::mixerLibrary()->MasterVolume(-1), 0);
  EXPECT_EQ(platform_sdl::mixerLibrary()->VolumeMusic(-1), 0);
  EXPECT_EQ(platform_sdl::mixerLibrary()->Playing(-1), 1);
  EXPECT_TRUE(platform_sdl::mixerLibrary()->PlayingMusic());

  // Played while muted: it runs, silently, and sounds again with the volume.
  audio.playOneShot(core::Clip{"card"}, 1);
  EXPECT_EQ(platform_sdl::mixerLibrary()->Playing(-1), 2);
  audio.setMasterVolume(1);
  EXPECT_EQ(platform_sdl::mixerLibrary()->MasterVolume(-1), 128);
  EXPECT_EQ(platform_sdl::mixerLibrary()->VolumeMusic(-1), 64);

  // Music started while muted starts muted.
  audio.setMasterVolume(0);
  audio.playMusic(core::Clip{"music"}, false, 1);
  EXPECT_EQ(platform_sdl::mixerLibrary()->VolumeMusic(-1), 0);
  audio.setMasterVolume(1);
  // The new music's own volume of 1 has replaced the earlier 0.5, so unmuting gives 128 and not
  // 64.
  EXPECT_EQ(platform_sdl::mixerLibrary()->VolumeMusic(-1), 128);
}

TEST_F(SdlAudioTest, ThePlayersMusicAndEffectsChoicesSitBeneathTheMaster) {
  SdlAudio audio(&res);
  ASSERT_TRUE(audio.deviceOpen());
  TraceRecorder trace;
  audio.playMusic(core::Clip{"music"}, true, 0.5f);
  audio.setMusicOn(false);
  EXPECT_EQ(platform_sdl::mixerLibrary()->VolumeMusic(-1), 0);
  EXPECT_TRUE(platform_sdl::mixerLibrary()->PlayingMusic()) << "silenced, not stopped";
  audio.setMasterVolume(0);
  audio.setMasterVolume(1);
  EXPECT_EQ(platform_sdl::mixerLibrary()->VolumeMusic(-1), 0) << "the master does not bring back music the player put off";
  audio.setMusicOn(true);
  EXPECT_EQ(platform_sdl::mixerLibrary()->VolumeMusic(-1), 64);

  audio.setEffectsOn(false);
  audio.playOneShot(core::Clip{"card"}, 1);
  // An effect asked for while effects are off is never started, unlike one played under a zero
  // master, which runs silently. The count of 1 below shows that it is not made up for later.
  EXPECT_EQ(platform_sdl::mixerLibrary()->Playing(-1), 0);
  audio.setEffectsOn(true);
  audio.playOneShot(core::Clip{"card"}, 1);
  EXPECT_EQ(platform_sdl::mixerLibrary()->Playing(-1), 1);
  // The three controls share one event kind: the master reports a bare number, the player's
  // choices carry a prefix.
  EXPECT_EQ(trace.of("volume"), (std::vector<std::string>{"music 0", "0", "1", "music 1", "effects 0", "effects 1"}));
}

TEST_F(SdlAudioTest, MusicHoldsWhileTheWindowIsMinimisedOrUnfocusedAndGoesOnAfter) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();  // the window's events
  {
    SdlAudio audio(&res);
    ASSERT_TRUE(audio.deviceOpen());
    audio.playMusic(core::Clip{"music"}, true, 1);
    // SDL_PushEvent calls event watchers before it returns, so the held state can be checked at
    // once without polling the queue.
    const auto window = [](Uint8 event) {
      SDL_Event e{};
      e.type = SDL_WINDOWEVENT;
      e.window.event = event;
      SDL_PushEvent(&e);
    };
    // Being off screen and being unfocused are separate reasons to hold, and music goes on when
    // neither is left. After MINIMIZED and FOCUS_LOST, RESTORED clears just the first, MOVED
    // changes nothing, and FOCUS_GAINED finally releases it.
    const struct {
      Uint8 event;
      bool held;
    } steps[] = {
        {SDL_WINDOWEVENT_MINIMIZED, true},  {SDL_WINDOWEVENT_RESTORED, false},
        {SDL_WINDOWEVENT_FOCUS_LOST, true}, {SDL_WINDOWEVENT_FOCUS_GAINED, false},
        {SDL_WINDOWEVENT_MINIMIZED, true},  {SDL_WINDOWEVENT_FOCUS_LOST, true},
        {SDL_WINDOWEVENT_RESTORED, true},  // back on screen, but another window has the keys
        {SDL_WINDOWEVENT_MOVED, true},      {SDL_WINDOWEVENT_FOCUS_GAINED, false},
        {SDL_WINDOWEVENT_HIDDEN, true},     {SDL_WINDOWEVENT_SHOWN, false},
    };
    for (const auto& s : steps) {
      window(s.event);
      EXPECT_EQ(audio.musicHeld(), s.held) << "after window event " << int(s.event);
      EXPECT_TRUE(platform_sdl::mixerLibrary()->PlayingMusic());  // held, never stopped
    }
    // Music that starts while the window is away waits for it.
    window(SDL_WINDOWEVENT_FOCUS_LOST);
    audio.playMusic(core::Clip{"music"}, false, 1);
    EXPECT_TRUE(audio.musicHeld());
    window(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_FALSE(audio.musicHeld());
  }
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&e);  // no audio left to hear it: nothing happens
  // Nothing polled the queue, so the pushed events are still in it and are dropped before the
  // subsystem closes.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// The fixture writes no "winner" file. Three requests must leave one log line, and it has to name
// the clip.
TEST_F(SdlAudioTest, MissingClipsAreLoggedOnceAndPlayNothing) {
  SdlAudio audio(&res);
  ASSERT_TRUE(audio.deviceOpen());
  TraceRecorder trace;
  for (int i = 0; i < 3; ++i) audio.playOneShot(core::Clip{"winner"}, 1);
  EXPECT_EQ(platform_sdl::mixerLibrary()->Playing(-1), 0);
  ASSERT_EQ(trace.of("log").size(), 1u);
  EXPECT_NE(trace.of("log")[0].find("winner"), std::string::npos);
}

TEST(SdlAudioNoDevice, SaysSoOnceAndCarriesOnSilently) {
  sdl_test::TempDir game;
  sdl_test::writeWav(game / "sounds/card.wav", 0.1);
  SdlResources res(game.str(), game.str());
  ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
  // The recorder must exist before the audio, since opening the device is where the failure shows.
  // The card clip is present, so no missing-clip message can add to the single line expected.
  TraceRecorder trace;
  SdlAudio audio(&res);
  EXPECT_FALSE(audio.deviceOpen());
  audio.playOneShot(core::Clip{"card"}, 1);
  audio.playMusic(core::Clip{"card"}, true, 1);
  audio.setMasterVolume(0);
  EXPECT_FLOAT_EQ(audio.masterVolume(), 0);
  ASSERT_EQ(trace.of("log").size(), 1u);
  EXPECT_EQ(trace.of("log")[0].rfind("AUDIO: ", 0), 0u) << trace.of("log")[0];
}

}  // namespace
