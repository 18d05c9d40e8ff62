#pragma once
// Sound for the game: SdlAudio plays through SDL2_mixer, NullAudio (headless runs) plays nothing.
// Both keep the master volume and report the same trace events, so a run reads the same with
// either: "volume <v>" on every setting of the master volume, "volume music 0|1" and
// "volume effects 0|1" on every setting of the player's choices, "music <clip>" when music starts.
#include <map>
#include <optional>
#include <string>

#include "core/media.h"
#include "platform/sdl/resources.h"
#include "platform/sdl/sdl_handles.h"

namespace platform_sdl {

// The master volume as the trace writes it: "0", "1", "0.5".
std::string volumeText(float volume);
// A volume brought into [0, 1]; anything that is not a number is 0.
float clampVolume(float volume);

class NullAudio final : public core::Audio {
 public:
  void playOneShot(const core::Clip&, float) override {}
  void playMusic(const core::Clip& clip, bool loop, float volume) override;
  void setMasterVolume(float volume) override;
  float masterVolume() const override { return master_; }
  void setMusicOn(bool on) override;
  void setEffectsOn(bool on) override;

 private:
  float master_ = 1;
};

class SdlAudio final : public core::Audio {
 public:
  // files: where the clips' WAVs lie; nullptr looks at the process's resources at each load.
  // openNow false leaves the device to open(), so a window can show its first frame before
  // the sound system has been started (music asked for meanwhile starts when it opens).
  explicit SdlAudio(const MediaFiles* files = nullptr, bool openNow = true);
  // Opens the device, once. When none can be opened, says so in one log line and stays silent.
  void open();
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // On a free channel of its own, so it overlaps and never cuts what plays.
  void playOneShot(const core::Clip& clip, float volume) override;
  // Replaces the music that plays; loop plays it forever.
  void playMusic(const core::Clip& clip, bool loop, float volume) override;
  // Applies at once to every channel and the music, and to everything played later.
  void setMasterVolume(float volume) override;
  float masterVolume() const override { return master_; }
  // Music off silences the music stream; effects off plays no one-shot (what plays ends as it is).
  void setMusicOn(bool on) override;
  void setEffectsOn(bool on) override;

  bool deviceOpen() const { return open_; }
  // The music holds while the window is minimised or hidden, or has lost the focus, and goes on
  // from where it was once the window is back: the audio watches the window's events itself.
  bool musicHeld() const { return open_ && mix_->PausedMusic() != 0; }

 private:
  static int SDLCALL watchWindow(void* self, SDL_Event* e);
  void holdMusicIfAway();
  Mix_Chunk* chunk(const std::string& clip);
  std::string fileOf(const std::string& clip) const;
  int freeChannel();
  void applyMusicVolume();
  void startMusic(const std::string& clip, bool loop);

  struct Pending {
    std::string clip;
    bool loop;
  };

  const MediaFiles* files_;
  bool tried_ = false;
  const MixerLibrary* mix_ = nullptr;  // loaded when the device is first opened
  bool open_ = false;
  std::optional<Pending> pending_;
  int channels_ = 0;
  float master_ = 1;
  float musicVolume_ = 1;
  bool musicOn_ = true;
  bool effectsOn_ = true;
  std::map<std::string, ChunkPtr> chunks_;  // a clip that failed to load stays here as null
  MusicPtr music_;
  bool minimised_ = false, unfocused_ = false;
  bool watching_ = false;
};

}  // namespace platform_sdl
