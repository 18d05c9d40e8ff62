#include "platform/sdl/small_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace platform_sdl {

bool writeFileWhole(const std::string& file, const std::string& text, std::string* why) {
  const std::string temporary = file + ".new";
  // Whatever stands there goes first: a FIFO would hold the open for ever, and a symbolic link
  // would have the text written through it into another file.
  ::unlink(temporary.c_str());
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << text;
    out.flush();
    if (!out) {
      if (why) *why = "cannot write " + temporary;
      std::remove(temporary.c_str());
      return false;
    }
  }
  if (std::rename(temporary.c_str(), file.c_str()) != 0) {
    if (why) *why = "cannot replace " + file + " (" + std::strerror(errno) + ")";
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace platform_sdl
