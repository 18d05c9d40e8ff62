/*
 * Saves a surface through the function pointers imageLibrary() hands out: a reason in its `why`
 * ends the call before either pointer is used, and a nonzero save result means failure.
 */
#include "platform/sdl/picture_writer.h"

#include "platform/sdl/image_library.h"

namespace platform_sdl {

bool writePicture(SDL_Surface* surface, const std::string& file, bool jpeg, std::string* why) {
  const ImageLibrary& lib = imageLibrary();
  if (!lib.why.empty()) {
    if (why) *why = lib.why;
    return false;
  }
  const int saved = jpeg ? lib.saveJpg(surface, file.c_str(), 85) : lib.savePng(surface, file.c_str());
  if (saved != 0 && why) *why = "cannot write " + file + ": " + SDL_GetError();
  return saved == 0;
}

}  // namespace platform_sdl
