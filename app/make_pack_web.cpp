// The browser build plays the pack its site was built with; packs are made on the desktop
// (app/make_pack.cpp, with libvips, which the page does not carry).
#include <iostream>

#include "app/make_pack.h"
#include "app/options.h"

namespace app {

int makePack(const std::string&, const std::string&, const std::string&, const std::string&, bool, const std::string&) {
  std::cerr << "pitchquiz: --make-pack runs on the desktop build; the browser plays the pack of its site\n";
  return kUsageError;
}

}  // namespace app
