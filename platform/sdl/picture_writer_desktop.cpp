#include "platform/sdl/picture_writer.h"

#include <SDL_loadso.h>

namespace platform_sdl {
namespace {

// Its name as installed where the game runs (Linux, macOS, Windows); the first that loads is used.
constexpr const char* kNames[] = {"libSDL2_image-2.0.so.0", "libSDL2_image.so", "libSDL2_image-2.0.0.dylib",
                                  "SDL2_image.dll"};

struct Writer {
  int(SDLCALL* savePng)(SDL_Surface*, const char*) = nullptr;
  int(SDLCALL* saveJpg)(SDL_Surface*, const char*, int) = nullptr;
  std::string why;  // when it could not be loaded
};

Writer load() {
  Writer w;
  void* object = nullptr;
  for (const char* name : kNames)
    if ((object = SDL_LoadObject(name))) break;
  if (!object) {
    w.why = std::string("cannot load SDL2_image: ") + SDL_GetError();
    return w;
  }
  w.savePng = reinterpret_cast<decltype(w.savePng)>(SDL_LoadFunction(object, "IMG_SavePNG"));
  w.saveJpg = reinterpret_cast<decltype(w.saveJpg)>(SDL_LoadFunction(object, "IMG_SaveJPG"));
  if (!w.savePng || !w.saveJpg) w.why = "SDL2_image is too old: it has no IMG_SavePNG or IMG_SaveJPG";
  return w;  // stays loaded for the process's life
}

}  // namespace

bool writePicture(SDL_Surface* surface, const std::string& file, bool jpeg, std::string* why) {
  static const Writer writer = load();
  if (!writer.why.empty()) {
    if (why) *why = writer.why;
    return false;
  }
  const int saved = jpeg ? writer.saveJpg(surface, file.c_str(), 85) : writer.savePng(surface, file.c_str());
  if (saved != 0 && why) *why = "cannot write " + file + ": " + SDL_GetError();
  return saved == 0;
}

}  // namespace platform_sdl
