#include <SDL_loadso.h>

#include <type_traits>

#include "platform/sdl/image_library.h"

namespace platform_sdl {
namespace {

// Its name as installed where the game runs (Linux, macOS, Windows); the first that loads is used.
constexpr const char* kNames[] = {"libSDL2_image-2.0.so.0", "libSDL2_image.so", "libSDL2_image-2.0.0.dylib",
                                  "SDL2_image.dll"};
constexpr int kInitJpgAndWebp = 0x1 | 0x8;  // IMG_INIT_JPG | IMG_INIT_WEBP

ImageLibrary load() {
  ImageLibrary lib;
  void* object = nullptr;
  for (const char* name : kNames)
    if ((object = SDL_LoadObject(name))) break;
  if (!object) {
    lib.why = std::string("cannot load SDL2_image: ") + SDL_GetError();
    return lib;
  }
  auto find = [object](auto& fn, const char* name) {
    fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(SDL_LoadFunction(object, name));
  };
  int(SDLCALL * init)(int) = nullptr;
  find(init, "IMG_Init");
  find(lib.loadJpg, "IMG_LoadJPG_RW");
  find(lib.loadWebp, "IMG_LoadWEBP_RW");
  find(lib.savePng, "IMG_SavePNG");
  find(lib.saveJpg, "IMG_SaveJPG");
  if (!init || !lib.loadJpg || !lib.loadWebp || !lib.savePng || !lib.saveJpg) {
    lib = ImageLibrary{};
    lib.why = "SDL2_image is too old: it lacks IMG_LoadJPG_RW, IMG_LoadWEBP_RW, IMG_SavePNG or IMG_SaveJPG";
    return lib;
  }
  init(kInitJpgAndWebp);
  return lib;  // stays loaded for the process's life
}

}  // namespace

const ImageLibrary& imageLibrary() {
  static const ImageLibrary lib = load();  // thread-safe, once
  return lib;
}

}  // namespace platform_sdl
