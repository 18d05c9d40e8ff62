#pragma once
// Pictures written to files (the headless `shot` command, the page's launch picture) through
// SDL2_image (platform/sdl/image_library.h).
#include <SDL_surface.h>

#include <string>

namespace platform_sdl {

// Writes the surface as a PNG, or as a JPEG of quality 85 when `jpeg`. False, with why (the
// library's words, or why it could not be loaded), on failure.
bool writePicture(SDL_Surface* surface, const std::string& file, bool jpeg, std::string* why);

}  // namespace platform_sdl
