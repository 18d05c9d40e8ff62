#include "platform/sdl/display_loss.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace platform_sdl {
namespace {

std::atomic<bool> lost{false};
XErrorHandler previous = nullptr;

// A request on a window or drawable that no longer exists: ours, the only one there is.
int onError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable) {
    lost = true;
    return 0;
  }
  return previous ? previous(display, error) : 0;
}

// The connection itself is gone: nothing more can be drawn or asked, and Xlib would end the
// process with 1 once this returns, so the game ends here.
int onConnectionLost(Display*) {
  std::fputs("pitchquiz: the display closed the window; progress is saved\n", stderr);
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(0);
}

}  // namespace

void watchForDisplayLoss() {
  // Only when SDL has loaded Xlib: it does so for its X11 driver alone.
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return;
  using SetError = XErrorHandler (*)(XErrorHandler);
  using SetIoError = XIOErrorHandler (*)(XIOErrorHandler);
  auto setError = reinterpret_cast<SetError>(dlsym(xlib, "XSetErrorHandler"));
  auto setIoError = reinterpret_cast<SetIoError>(dlsym(xlib, "XSetIOErrorHandler"));
  if (setError)
    if (XErrorHandler found = setError(onError); found != onError) previous = found;
  if (setIoError) setIoError(onConnectionLost);
  dlclose(xlib);  // NOLOAD took a reference of its own; SDL keeps the library loaded
}

bool windowLost() { return lost; }

}  // namespace platform_sdl
