// LD_PRELOAD=build/bench/first_frame_probe.so PROGRAM ...: ends PROGRAM right after its first
// SDL_RenderPresent, so the wall time of the run (hyperfine) is the time to the first frame
// shown, measured the same way for the game and for bare_sdl. The present is followed by a
// read-back of one pixel, which waits until the frame has really been drawn.
#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

// The window may show its frame through its surface instead (a software renderer drawing only
// what changed): the first update of the surface ends the run the same way.
extern "C" int SDL_UpdateWindowSurface(SDL_Window* window) {
  using Update = int (*)(SDL_Window*);
  static const auto real = reinterpret_cast<Update>(dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface"));
  real(window);
  _exit(0);
}

extern "C" int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
  using Update = int (*)(SDL_Window*, const SDL_Rect*, int);
  static const auto real = reinterpret_cast<Update>(dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects"));
  real(window, rects, count);
  _exit(0);
}

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
  using Present = void (*)(SDL_Renderer*);
  static const auto real = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
  real(renderer);
  Uint32 pixel = 0;
  const SDL_Rect one{0, 0, 1, 1};
  SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
  _exit(0);
}
