#include "platform/sdl/resources.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "core/content_file.h"
#include "core/platform.h"
#include "core/trace.h"

namespace platform_sdl {
namespace {

bool isDecimal(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// A name is one file name: nothing that climbs out of the folder it is looked up in.
bool isPlainName(const std::string& s) {
  return !s.empty() && s != "." && s != ".." && s.find('/') == std::string::npos && s.find('\\') == std::string::npos;
}

bool fileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// A picture may be a WebP, a JPEG or a PNG, a clip an Ogg Vorbis or a WAV file: the file of a
// name is the first of these that is there (a pack's checker refuses two for one id).
constexpr const char* kPictureKinds[] = {".webp", ".jpg", ".png"};
constexpr const char* kClipKinds[] = {".ogg", ".wav"};

// base + the first extension whose file exists, + `otherwise` when none does. Anything there
// counts, not only regular files: what it is is said when it is opened.
template <std::size_t N>
std::string firstThere(const std::string& base, const char* const (&kinds)[N], const std::string& otherwise) {
  for (const char* kind : kinds) {
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(base + kind, ec))) return base + kind;
  }
  return base + otherwise;
}

// A sprite's file is one the renderer may open: a regular file of bounded size. A missing one is
// no sprite, as the game expects; anything else there (a FIFO, a device, a loop, a huge file) is
// said once, and is no sprite either.
bool usablePicture(const std::string& name, const std::string& path) {
  if (path.empty()) return false;
  const core::ContentFile look = core::probeContentFile(path, core::kMaxPictureBytes);
  if (look.fault != core::ContentFile::Fault::none && look.fault != core::ContentFile::Fault::missing)
    core::logWarning("RESOURCES: the sprite '" + name + "' is left blank: " + path + " " + look.why);
  return look.ok();
}

template <typename Check>
bool remembered(std::unordered_map<std::string, bool>& cache, const std::string& name, Check check) {
  auto it = cache.find(name);
  if (it == cache.end()) it = cache.emplace(name, check()).first;
  return it->second;
}

}  // namespace

SdlResources::SdlResources(std::string packDir, std::string gameContentDir, std::string absentPictureKind)
    : packDir_(std::move(packDir)), gameDir_(std::move(gameContentDir)), absentPicture_(std::move(absentPictureKind)) {}

std::string SdlResources::spriteFile(const std::string& name) const {
  if (!isPlainName(name)) return {};
  if (isDecimal(name)) return firstThere(packDir_ + "/players/" + name, kPictureKinds, absentPicture_);
  return firstThere(gameDir_ + "/ui/" + name, kPictureKinds, absentPicture_);
}

std::string SdlResources::clipFile(const std::string& name) const {
  if (!isPlainName(name)) return {};
  return firstThere(gameDir_ + "/sounds/" + name, kClipKinds, ".wav");
}

core::Sprite SdlResources::loadSprite(const std::string& name) {
  return remembered(spriteExists_, name, [&] { return usablePicture(name, spriteFile(name)); }) ? core::Sprite{name}
                                                                                                 : core::Sprite{};
}

core::Clip SdlResources::loadClip(const std::string& name) {
  return remembered(clipExists_, name, [&] { return fileExists(clipFile(name)); }) ? core::Clip{name} : core::Clip{};
}

const MediaFiles* currentMediaFiles() { return dynamic_cast<const MediaFiles*>(core::platform().resources); }

}  // namespace platform_sdl
