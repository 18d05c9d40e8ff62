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

// In a page the pictures are read and decoded here, at once. A picture thread could not help:
// the page's thread workers get ready only once the page has given its thread back after the
// first frame (they load beside the start, cmake/web.cmake), so a thread started before it would
// never run while the first frame waits for it; and every read such a thread makes of the page's
// files waits for the page's thread anyway. On a desktop a thread reads and decodes them beside
// the window's start.
#if defined(__EMSCRIPTEN__)
constexpr bool kDecodeOnCallingThread = true;
#else
constexpr bool kDecodeOnCallingThread = false;
#endif

void dropReady() {
  for (auto& [path, surface] : ready) SDL_FreeSurface(surface);
  ready.clear();
}

}  // namespace

void prefetchImages(const core::DrawList& list, const MediaFiles* files) {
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
  if (kDecodeOnCallingThread) {
    ready = decodeAll();
  } else {
    pending = std::async(std::launch::async, decodeAll);
  }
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
