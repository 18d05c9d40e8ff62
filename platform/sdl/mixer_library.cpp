/*
 * Opens SDL2_mixer at run time and fills a table of function pointers from it. The first call of
 * mixerLibrary runs load, which tries the library names in turn and then looks up each function
 * the table lists. The outcome, good or bad, is kept in one static that later calls only read, so
 * a failure is final for the process: no later call tries again.
 */
#include "platform/sdl/mixer_library.h"

#include <SDL_loadso.h>

namespace platform_sdl {
namespace {

// Its name as installed where the game runs (Linux and Android, macOS, Windows); the first that
// loads is used.
constexpr const char* kNames[] = {"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so", "libSDL2_mixer-2.0.0.dylib",
                                  "SDL2_mixer.dll"};

struct Loaded {
  MixerLibrary functions{};
  bool ok = false;
  std::string why;
};

// F is deduced from the field passed in, so the cast gives the pointer that field's signature,
// whatever the symbol really is: name and field must match. Only the first name not found goes
// into `why`, since later ones find it filled.
template <class F>
bool resolve(void* object, const char* name, F& out, std::string& why) {
  out = reinterpret_cast<F>(SDL_LoadFunction(object, name));
  if (!out && why.empty()) why = std::string("it has no ") + name;
  return out != nullptr;
}

Loaded load() {
  Loaded l;
  void* object = nullptr;
  for (const char* name : kNames)
    if ((object = SDL_LoadObject(name))) break;
  if (!object) {
    l.why = std::string("cannot load SDL2_mixer: ") + SDL_GetError();
    return l;
  }
  MixerLibrary& f = l.functions;
  // &= does not short-circuit, so each lookup runs even after one has failed. The table can then
  // be partly null, which is why it is handed out only when `ok` is set.
  bool all = true;
  all &= resolve(object, "Mix_OpenAudio", f.OpenAudio, l.why);
  all &= resolve(object, "Mix_CloseAudio", f.CloseAudio, l.why);
  all &= resolve(object, "Mix_AllocateChannels", f.AllocateChannels, l.why);
  all &= resolve(object, "Mix_LoadWAV", f.LoadWAV, l.why);
  all &= resolve(object, "Mix_LoadMUS", f.LoadMUS, l.why);
  all &= resolve(object, "Mix_FreeChunk", f.FreeChunk, l.why);
  all &= resolve(object, "Mix_FreeMusic", f.FreeMusic, l.why);
  all &= resolve(object, "Mix_GroupAvailable", f.GroupAvailable, l.why);
  all &= resolve(object, "Mix_PlayChannel", f.PlayChannel, l.why);
  all &= resolve(object, "Mix_PlayMusic", f.PlayMusic, l.why);
  all &= resolve(object, "Mix_Volume", f.Volume, l.why);
  all &= resolve(object, "Mix_VolumeMusic", f.VolumeMusic, l.why);
  all &= resolve(object, "Mix_MasterVolume", f.MasterVolume, l.why);
  all &= resolve(object, "Mix_HaltChannel", f.HaltChannel, l.why);
  all &= resolve(object, "Mix_HaltMusic", f.HaltMusic, l.why);
  all &= resolve(object, "Mix_Playing", f.Playing, l.why);
  all &= resolve(object, "Mix_PlayingMusic", f.PlayingMusic, l.why);
  all &= resolve(object, "Mix_PauseMusic", f.PauseMusic, l.why);
  all &= resolve(object, "Mix_ResumeMusic", f.ResumeMusic, l.why);
  all &= resolve(object, "Mix_PausedMusic", f.PausedMusic, l.why);
  if (!all) {
    l.why = "SDL2_mixer is too old: " + l.why;
    return l;  // stays loaded: SDL_UnloadObject would run its finalisers for nothing
  }
  l.ok = true;
  return l;
}

}  // namespace

const MixerLibrary* mixerLibrary(std::string* why) {
  // The pointer returned below points into this static, so it stays valid between calls and the
  // caller does not own it.
  static const Loaded loaded = load();  // the library stays loaded for the process's life
  if (!loaded.ok && why) *why = loaded.why;
  return loaded.ok ? &loaded.functions : nullptr;
}

}  // namespace platform_sdl
