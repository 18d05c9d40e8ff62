// A page has no X display to lose: its canvas goes only with the page.
#include "platform/sdl/display_loss.h"

namespace platform_sdl {

void watchForDisplayLoss() {}
bool windowLost() { return false; }

}  // namespace platform_sdl
