#pragma once
// When the display takes the window away (destroyed or killed from another program, or the X
// server ends), Xlib's own handlers print an X error and end the process with exit code 1.
// Every save is already durable, so the game ends as if the window had been closed: exit 0.
namespace platform_sdl {

// Installs the handlers when SDL runs on X11 (does nothing on other drivers). Call once the
// window exists, and again after anything that may put back the handlers it found.
void watchForDisplayLoss();

// True once the X server has said that the game's window is gone.
bool windowLost();

}  // namespace platform_sdl
