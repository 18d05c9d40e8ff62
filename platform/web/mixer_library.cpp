// The browser build links SDL2_mixer into the page: a page has no libraries to load at run time
// (dlopen there ends the program), and the mixer is small once only its WAVE decoder is built.
#include "platform/sdl/mixer_library.h"

namespace platform_sdl {

const MixerLibrary* mixerLibrary(std::string*) {
  static const MixerLibrary linked{Mix_OpenAudio,   Mix_CloseAudio,  Mix_AllocateChannels, Mix_LoadWAV,
                                   Mix_LoadMUS,     Mix_FreeChunk,   Mix_FreeMusic,        Mix_GroupAvailable,
                                   Mix_PlayChannel, Mix_PlayMusic,   Mix_Volume,           Mix_VolumeMusic,
                                   Mix_MasterVolume, Mix_HaltChannel, Mix_HaltMusic,       Mix_Playing,
                                   Mix_PlayingMusic};
  return &linked;
}

}  // namespace platform_sdl
