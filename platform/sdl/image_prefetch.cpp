#include "platform/sdl/image_prefetch.h"

#include "platform/sdl/picture_file.h"

#include <future>
#include <map>
#include <mutex>
#include <set>

namespace platform_sdl {
namespace {

using Decoded = std::map<std::string, SDL_Surface*>;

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
  for (auto& [path, surface] : ready) SDL_FreeSurface(surface);
  ready.clear();
}

}  // namespace

void prefetchImages(const core::DrawList& list, const MediaFiles* files) {
  if (!kDecodesAhead) return;
  if (!files) files = currentMediaFiles();
  if (!files) return;
  std::set<std::string> paths;
  for (const core::DrawItem& item : list)
    if (item.kind == core::DrawItem::Kind::image && !item.sprite.empty())
      if (std::string path = files->spriteFile(item.sprite); !path.empty()) paths.insert(path);
  std::lock_guard lock(guard);
  if (pending.valid()) ready = pending.get();
  dropReady();
  // Within the same limits as any picture; one that breaks them is loaded again, and reported,
  // when it is drawn.
  auto decodeAll = [paths] {
    Decoded out;
    for (const std::string& path : paths)
      if (SurfacePtr s = loadPicture(path, nullptr)) out.emplace(path, s.release());
    return out;
  };
  pending = std::async(std::launch::async, decodeAll);
}

SDL_Surface* takePrefetchedImage(const std::string& path) {
  std::lock_guard lock(guard);
  if (pending.valid()) ready = pending.get();
  auto it = ready.find(path);
  if (it == ready.end()) return nullptr;
  SDL_Surface* s = it->second;
  ready.erase(it);
  return s;
}

}  // namespace platform_sdl
