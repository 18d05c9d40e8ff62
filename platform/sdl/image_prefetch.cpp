#include "platform/sdl/image_prefetch.h"

#include "platform/sdl/letterbox.h"
#include "platform/sdl/picture_file.h"

#include <algorithm>
#include <future>
#include <map>
#include <mutex>
#include <set>

namespace platform_sdl {
namespace {

struct Picture {
  SDL_Surface* surface;
  PixelSize whole;  // the file's picture
};
using Decoded = std::map<std::string, Picture>;

std::mutex guard;
std::future<Decoded> pending;
Decoded ready;

// In a page nothing is decoded ahead. A picture thread could not help: the page has one thread,
// and the first frame waits for whatever runs on it. Decoding at once, on the calling thread,
// only costs more than leaving it to the image cache: decoded here a picture is held at its full
// size and then averaged down to the size it is drawn at (a 1080x1920 background to the canvas's
// few hundred pixels: 20-odd ms in a page), where the cache decodes it straight to that size,
// row by row. On a desktop a thread reads and decodes them beside the window's start.
#if defined(__EMSCRIPTEN__)
constexpr bool kDecodesAhead = false;
#else
constexpr bool kDecodesAhead = true;
#endif

void dropReady() {
  for (auto& [path, picture] : ready) SDL_FreeSurface(picture.surface);
  ready.clear();
}

}  // namespace

void prefetchImages(const core::DrawList& list, const MediaFiles* files, int outputWidth, int outputHeight) {
  if (!kDecodesAhead) return;
  if (!files) files = currentMediaFiles();
  if (!files) return;
  // Each file once, for the largest place the list draws it at (0 x 0: whole), as the image cache
  // asks: the place in output pixels, no larger than the output.
  const bool sized = outputWidth > 0 && outputHeight > 0;
  const Letterbox box(outputWidth, outputHeight);
  std::map<std::string, PixelSize> places;
  for (const core::DrawItem& item : list) {
    if (item.kind != core::DrawItem::Kind::image || item.sprite.empty()) continue;
    const std::string path = files->spriteFile(item.sprite);
    if (path.empty()) continue;
    PixelSize& place = places[path];
    if (!sized) continue;
    const SDL_Rect r = box.toOutput(item.rect);
    place.w = std::max(place.w, std::max(std::min(r.w, outputWidth), 1));
    place.h = std::max(place.h, std::max(std::min(r.h, outputHeight), 1));
  }
  std::lock_guard lock(guard);
  if (pending.valid()) ready = pending.get();
  dropReady();
  // Within the same limits as any picture; one that breaks them is loaded again, and reported,
  // when it is drawn.
  auto decodeAll = [places] {
    Decoded out;
    for (const auto& [path, place] : places) {
      PixelSize whole;
      SurfacePtr s = place.w > 0 ? loadPictureToCover(path, place.w, place.h, nullptr, &whole) : loadPicture(path, nullptr);
      if (!s) continue;
      if (place.w <= 0) whole = {s->w, s->h};
      out.emplace(path, Picture{s.release(), whole});
    }
    return out;
  };
  pending = std::async(std::launch::async, decodeAll);
}

SDL_Surface* takePrefetchedImage(const std::string& path, PixelSize* whole) {
  std::lock_guard lock(guard);
  if (pending.valid()) ready = pending.get();
  auto it = ready.find(path);
  if (it == ready.end()) return nullptr;
  const Picture picture = it->second;
  ready.erase(it);
  if (whole) *whole = picture.whole;
  return picture.surface;
}

}  // namespace platform_sdl
