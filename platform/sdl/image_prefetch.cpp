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
  pending = std::async(std::launch::async, [paths] {
    Decoded out;
    for (const std::string& path : paths)
      // Within the same limits as any picture; one that breaks them is loaded again, and
      // reported, when it is drawn.
      if (SurfacePtr s = loadPicture(path, nullptr)) out.emplace(path, s.release());
    return out;
  });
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
