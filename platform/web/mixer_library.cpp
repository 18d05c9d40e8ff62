// The browser build links SDL2_mixer into the page: a page has no libraries to load at run time
// (dlopen there ends the program), and the mixer is small once only its WAVE decoder is built.
#include "platform/sdl/mixer_library.h"

namespace platform_sdl {

namespace {

MixerLibrary linkedMixer() {
  MixerLibrary f{};
  f.OpenAudio = Mix_OpenAudio;
  f.CloseAudio = Mix_CloseAudio;
  f.AllocateChannels = Mix_AllocateChannels;
  f.LoadWAV = Mix_LoadWAV;
  f.LoadMUS = Mix_LoadMUS;
  f.FreeChunk = Mix_FreeChunk;
  f.FreeMusic = Mix_FreeMusic;
  f.GroupAvailable = Mix_GroupAvailable;
  f.PlayChannel = Mix_PlayChannel;
  f.PlayMusic = Mix_PlayMusic;
  f.Volume = Mix_Volume;
  f.VolumeMusic = Mix_VolumeMusic;
  f.MasterVolume = Mix_MasterVolume;
  f.HaltChannel = Mix_HaltChannel;
  f.HaltMusic = Mix_HaltMusic;
  f.Playing = Mix_Playing;
  f.PlayingMusic = Mix_PlayingMusic;
  f.PauseMusic = Mix_PauseMusic;
  f.ResumeMusic = Mix_ResumeMusic;
  f.PausedMusic = Mix_PausedMusic;
  return f;
}

}  // namespace

const MixerLibrary* mixerLibrary(std::string*) {
  static const MixerLibrary linked = linkedMixer();
  return &linked;
}

}  // namespace platform_sdl
