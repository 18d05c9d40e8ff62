#pragma once
// A small text file of the data directory (window.txt, renderer.txt) written whole or not at all:
// into FILE.new, then renamed over FILE.
#include <string>

namespace platform_sdl {

// False, with why, when it could not be written (the old file, if any, is left as it was).
bool writeFileWhole(const std::string& file, const std::string& text, std::string* why);

}  // namespace platform_sdl
