#include "platform/sdl/image_prefetch.h"

#include "core/content_file.h"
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

// In a page the files live in the page thread's memory, and every read another thread makes of
// them waits for that thread, which is busy making the window: the picture thread would get its
// bytes only once the first frame waits for it. There the files are read here (a copy in memory,
// quick) and only decoded on the thread; on a desktop the thread reads them too.
#if defined(__EMSCRIPTEN__)
constexpr bool kReadOnCallingThread = true;
#else
constexpr bool kReadOnCallingThread = false;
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
  std::map<std::string, core::ContentFile> read;
  if (kReadOnCallingThread)
    for (const std::string& path : paths) read.emplace(path, core::readContentFile(path, core::kMaxPictureBytes));
  pending = std::async(std::launch::async, [paths, read = std::move(read)] {
    Decoded out;
    for (const std::string& path : paths) {
      SurfacePtr s;
      if (auto it = read.find(path); it != read.end()) {
        if (it->second.ok()) s = decodePicture(it->second.bytes, nullptr);
      } else {
        s = loadPicture(path, nullptr);
      }
      if (s) out.emplace(path, s.release());
    }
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
