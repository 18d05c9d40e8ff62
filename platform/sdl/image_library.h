#pragma once
// SDL2_image's functions the game calls: the JPEG and WebP decoders (portraits, a pack's pictures)
// and the PNG and JPEG writers (the headless `shot` command, the page's launch picture). On the
// desktop the library is loaded when it is first needed: linked, it brought the JPEG, TIFF and WebP
// codecs and their compressors (seven libraries) into every start, which draws its first frame
// without them (the splash's pictures are PNGs, read by the game's own reader). The page links it.
#include <SDL_rwops.h>
#include <SDL_surface.h>

#include <cstddef>
#include <string>

namespace platform_sdl {

struct ImageLibrary {
  SDL_Surface*(SDLCALL* loadJpg)(SDL_RWops*) = nullptr;
  SDL_Surface*(SDLCALL* loadWebp)(SDL_RWops*) = nullptr;
  int(SDLCALL* savePng)(SDL_Surface*, const char*) = nullptr;
  int(SDLCALL* saveJpg)(SDL_Surface*, const char*, int) = nullptr;
  // A WebP decoded straight to width x height as ARGB8888, scaled as its rows are decoded (the
  // page links libwebp, whose decoder does that): no whole-size copy to average down. Null where
  // only SDL2_image is at hand (the desktop): the picture is then decoded whole and averaged.
  SDL_Surface* (*loadWebpSized)(const void* bytes, std::size_t size, int width, int height) = nullptr;
  std::string why;  // why it could not be loaded; empty when every function is there
};

// Loaded (and its decoders started) once, on the first call, from whichever thread makes it.
const ImageLibrary& imageLibrary();

}  // namespace platform_sdl
