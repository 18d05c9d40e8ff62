#include <dlfcn.h>

#include <cmath>

#include "core/trace.h"
#include "platform/sdl/audio.h"
#include "platform/sdl/mixer_library.h"

namespace platform_sdl {
namespace {

constexpr int kFirstChannels = 16;
constexpr int kMostChannels = 64;

int mixVolume(float v) { return static_cast<int>(std::lround(clampVolume(v) * MIX_MAX_VOLUME)); }

extern "C" void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// With no sound card, ALSA prints a screenful of its own complaints on standard error before
// SDL gets to say the device does not open; the game says that in one line of its own. SDL
// loads the same library by the same name, so the handler set here is the one it uses.
void quietAlsa() {
  static bool done = false;
  if (done) return;
  done = true;
#if defined(__EMSCRIPTEN__)
  return;  // a page has no ALSA, and no libraries to load at run time
#endif
  void* lib = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
  if (!lib) return;  // no ALSA here: nothing to quieten (the library stays loaded for SDL)
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(lib, "snd_lib_error_set_handler"))) set(ignoreAlsaMessage);
}

}  // namespace

SdlAudio::SdlAudio(const MediaFiles* files, bool openNow) : files_(files) {
  if (openNow) open();
}

void SdlAudio::open() {
  if (tried_) return;
  tried_ = true;
  quietAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    core::logWarning(std::string("AUDIO: no sound, the audio subsystem does not start: ") + SDL_GetError());
    return;
  }
  std::string why;
  mix_ = mixerLibrary(&why);
  if (!mix_) {
    core::logWarning("AUDIO: no sound, " + why);
    return;
  }
  if (mix_->OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    // The subsystem stays up: shutting it down after a failed open blocks for a tenth of a
    // second, and it costs nothing idle.
    core::logWarning(std::string("AUDIO: no sound, the audio device does not open: ") + Mix_GetError());
    return;
  }
  open_ = true;
  SDL_AddEventWatch(&SdlAudio::watchWindow, this);
  watching_ = true;
  channels_ = mix_->AllocateChannels(kFirstChannels);
  mix_->MasterVolume(mixVolume(master_));
  applyMusicVolume();
  if (pending_) {
    const Pending p = *pending_;
    pending_.reset();
    startMusic(p.clip, p.loop);
  }
}

SdlAudio::~SdlAudio() {
  if (watching_) SDL_DelEventWatch(&SdlAudio::watchWindow, this);
  if (!open_) return;
  mix_->HaltChannel(-1);
  mix_->HaltMusic();
  chunks_.clear();
  music_.reset();
  mix_->CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string SdlAudio::fileOf(const std::string& clip) const {
  const MediaFiles* files = files_ ? files_ : currentMediaFiles();
  return files ? files->clipFile(clip) : std::string();
}

Mix_Chunk* SdlAudio::chunk(const std::string& clip) {
  if (auto it = chunks_.find(clip); it != chunks_.end()) return it->second.get();
  const std::string path = fileOf(clip);
  ChunkPtr c(path.empty() ? nullptr : mix_->LoadWAV(path.c_str()));
  if (!c) core::logWarning("AUDIO: cannot load the clip '" + clip + "' from " + path + ": " + Mix_GetError());
  return chunks_.emplace(clip, std::move(c)).first->second.get();
}

int SdlAudio::freeChannel() {
  int ch = mix_->GroupAvailable(-1);
  // Every channel busy: add some rather than cut a sound short.
  while (ch == -1 && channels_ < kMostChannels) {
    channels_ = mix_->AllocateChannels(channels_ + 8);
    ch = mix_->GroupAvailable(-1);
  }
  return ch;
}

void SdlAudio::playOneShot(const core::Clip& clip, float volume) {
  if (!open_ || !clip || !effectsOn_) return;
  Mix_Chunk* c = chunk(clip.name);
  if (!c) return;
  const int ch = freeChannel();
  if (ch == -1) return;  // kMostChannels sounds at once: this one is not missed
  mix_->Volume(ch, mixVolume(volume));
  mix_->PlayChannel(ch, c, 0);
}

void SdlAudio::playMusic(const core::Clip& clip, bool loop, float volume) {
  if (!clip) return;
  core::trace("music", clip.name);
  musicVolume_ = clampVolume(volume);
  if (!tried_) pending_ = Pending{clip.name, loop};  // starts when the device opens
  if (!open_) return;
  startMusic(clip.name, loop);
}

void SdlAudio::startMusic(const std::string& clip, bool loop) {
  const std::string path = fileOf(clip);
  MusicPtr m(path.empty() ? nullptr : mix_->LoadMUS(path.c_str()));
  if (!m) {
    core::logWarning("AUDIO: cannot load the music '" + clip + "' from " + path + ": " + Mix_GetError());
    return;
  }
  mix_->HaltMusic();
  music_ = std::move(m);
  applyMusicVolume();
  if (mix_->PlayMusic(music_.get(), loop ? -1 : 1) != 0)
    core::logWarning("AUDIO: cannot play the music '" + clip + "': " + Mix_GetError());
  holdMusicIfAway();
}

int SDLCALL SdlAudio::watchWindow(void* self, SDL_Event* e) {
  if (e->type != SDL_WINDOWEVENT) return 0;
  auto* audio = static_cast<SdlAudio*>(self);
  switch (e->window.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN: audio->minimised_ = true; break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN: audio->minimised_ = false; break;
    case SDL_WINDOWEVENT_FOCUS_LOST: audio->unfocused_ = true; break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: audio->unfocused_ = false; break;
    default: return 0;
  }
  audio->holdMusicIfAway();
  return 0;
}

void SdlAudio::holdMusicIfAway() {
  if (!open_ || !music_) return;
  const bool away = minimised_ || unfocused_;
  if (away && !mix_->PausedMusic()) mix_->PauseMusic();
  if (!away && mix_->PausedMusic()) mix_->ResumeMusic();
}

void SdlAudio::applyMusicVolume() {
  const float on = musicOn_ ? 1.0f : 0.0f;
  if (open_) mix_->VolumeMusic(static_cast<int>(std::lround(musicVolume_ * master_ * on * MIX_MAX_VOLUME)));
}

void SdlAudio::setMusicOn(bool on) {
  musicOn_ = on;
  core::trace("volume", on ? "music 1" : "music 0");
  applyMusicVolume();
}

void SdlAudio::setEffectsOn(bool on) {
  effectsOn_ = on;
  core::trace("volume", on ? "effects 1" : "effects 0");
}

void SdlAudio::setMasterVolume(float volume) {
  master_ = clampVolume(volume);
  core::trace("volume", volumeText(master_));
  if (!open_) return;
  mix_->MasterVolume(mixVolume(master_));
  applyMusicVolume();
}

}  // namespace platform_sdl
