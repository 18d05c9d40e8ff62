#pragma once
// Owning handles for the SDL objects we keep, so every early return frees what it made.
#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>

#include "platform/sdl/mixer_library.h"

namespace platform_sdl {

struct SdlDeleter {
  void operator()(SDL_Surface* p) const { SDL_FreeSurface(p); }
  void operator()(SDL_Texture* p) const { SDL_DestroyTexture(p); }
  void operator()(SDL_Renderer* p) const { SDL_DestroyRenderer(p); }
  void operator()(SDL_Window* p) const { SDL_DestroyWindow(p); }
  void operator()(TTF_Font* p) const { TTF_CloseFont(p); }
  // Sounds exist only once the mixer library is loaded (platform/sdl/mixer_library.h).
  void operator()(Mix_Chunk* p) const { mixerLibrary()->FreeChunk(p); }
  void operator()(Mix_Music* p) const { mixerLibrary()->FreeMusic(p); }
};

using SurfacePtr = std::unique_ptr<SDL_Surface, SdlDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, SdlDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlDeleter>;
using WindowPtr = std::unique_ptr<SDL_Window, SdlDeleter>;
using FontPtr = std::unique_ptr<TTF_Font, SdlDeleter>;
using ChunkPtr = std::unique_ptr<Mix_Chunk, SdlDeleter>;
using MusicPtr = std::unique_ptr<Mix_Music, SdlDeleter>;

}  // namespace platform_sdl
