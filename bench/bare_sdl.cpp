// The yardstick for the game's start-up: the least an SDL2 program does to put a first frame in
// a 540x960 window (one image, one text), so the game's first frame can be measured against it.
//
//   build/bare_sdl [IMAGE.png] [FONT.ttf]
//
// It keeps the window open until it is closed. bench/first_frame_probe.so (LD_PRELOAD) ends
// either program right after its first present; see bench/README.md.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>

int main(int argc, char** argv) {
  const char* image = argc > 1 ? argv[1] : PQ_BARE_IMAGE;
  const char* font = argc > 2 ? argv[2] : PQ_BARE_FONT;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare_sdl: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960, 0);
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!window || !renderer || TTF_Init() != 0) {
    std::fprintf(stderr, "bare_sdl: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Texture* picture = IMG_LoadTexture(renderer, image);
  TTF_Font* face = TTF_OpenFont(font, 60);
  SDL_Surface* words = face ? TTF_RenderUTF8_Blended(face, "PITCH QUIZ", SDL_Color{255, 255, 255, 255}) : nullptr;
  SDL_Texture* text = words ? SDL_CreateTextureFromSurface(renderer, words) : nullptr;
  if (!picture || !text) {
    std::fprintf(stderr, "bare_sdl: cannot load %s or %s: %s\n", image, font, SDL_GetError());
    return 1;
  }
  SDL_SetRenderDrawColor(renderer, 11, 61, 30, 255);
  SDL_RenderClear(renderer);
  const SDL_Rect picturePlace{120, 240, 300, 300}, textPlace{(540 - words->w) / 2, 565, words->w, words->h};
  SDL_RenderCopy(renderer, picture, nullptr, &picturePlace);
  SDL_RenderCopy(renderer, text, nullptr, &textPlace);
  SDL_RenderPresent(renderer);
  for (SDL_Event e; SDL_WaitEvent(&e) && e.type != SDL_QUIT;) {
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) {
      SDL_RenderClear(renderer);
      SDL_RenderCopy(renderer, picture, nullptr, &picturePlace);
      SDL_RenderCopy(renderer, text, nullptr, &textPlace);
      SDL_RenderPresent(renderer);
    }
  }
  SDL_FreeSurface(words);
  TTF_CloseFont(face);
  TTF_Quit();
  SDL_Quit();
  return 0;
}
