#pragma once
// SDL2_mixer, loaded when the sound device is first opened rather than when the game starts. The
// library and the decoders it links (FluidSynth with GLib, JACK, libsndfile and a dozen more)
// take some 13 ms to load and initialise: every start paid that before its first frame, and
// headless runs, which play no sound, paid it for nothing.
#include <SDL_mixer.h>

#include <string>

namespace platform_sdl {

// The functions the game uses, under their SDL2_mixer names without the Mix_ prefix.
struct MixerLibrary {
  int(SDLCALL* OpenAudio)(int frequency, Uint16 format, int channels, int chunksize);
  void(SDLCALL* CloseAudio)();
  int(SDLCALL* AllocateChannels)(int count);
  Mix_Chunk*(SDLCALL* LoadWAV)(const char* file);
  Mix_Music*(SDLCALL* LoadMUS)(const char* file);
  void(SDLCALL* FreeChunk)(Mix_Chunk* chunk);
  void(SDLCALL* FreeMusic)(Mix_Music* music);
  int(SDLCALL* GroupAvailable)(int tag);
  int(SDLCALL* PlayChannel)(int channel, Mix_Chunk* chunk, int loops);
  int(SDLCALL* PlayMusic)(Mix_Music* music, int loops);
  int(SDLCALL* Volume)(int channel, int volume);
  int(SDLCALL* VolumeMusic)(int volume);
  int(SDLCALL* MasterVolume)(int volume);
  int(SDLCALL* HaltChannel)(int channel);
  int(SDLCALL* HaltMusic)();
  int(SDLCALL* Playing)(int channel);
  int(SDLCALL* PlayingMusic)();
  void(SDLCALL* PauseMusic)();
  void(SDLCALL* ResumeMusic)();
  int(SDLCALL* PausedMusic)();
};

// The library, loaded on the first call (from the main thread); nullptr when it cannot be
// loaded or lacks a function, with the reason in `why` (each call says it again).
const MixerLibrary* mixerLibrary(std::string* why = nullptr);

}  // namespace platform_sdl
