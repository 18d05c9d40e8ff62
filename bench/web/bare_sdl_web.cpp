// The yardstick of the browser build's first frame: a bare SDL2 page built with the same
// toolchain and libraries (a canvas, one texture, one present), nothing of the game's.
#include <SDL.h>
#include <emscripten.h>

int main() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!window || !renderer) return 1;
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 540, 960);
  static Uint32 pixels[540 * 960];
  for (int i = 0; i < 540 * 960; ++i) pixels[i] = 0xff0b3d20u + static_cast<Uint32>(i % 540);
  SDL_UpdateTexture(texture, nullptr, pixels, 540 * 4);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  SDL_RenderPresent(renderer);
  EM_ASM({ window.pitchquizFirstFrameAt = performance.now(); });
  emscripten_exit_with_live_runtime();
}
