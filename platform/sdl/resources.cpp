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

SdlResources::SdlResources(std::string packDir, std::string gameContentDir)
    : packDir_(std::move(packDir)), gameDir_(std::move(gameContentDir)) {}

std::string SdlResources::spriteFile(const std::string& name) const {
  if (!isPlainName(name)) return {};
  if (isDecimal(name)) return packDir_ + "/players/" + name + ".png";
  return gameDir_ + "/ui/" + name + ".png";
}

std::string SdlResources::clipFile(const std::string& name) const {
  if (!isPlainName(name)) return {};
  return gameDir_ + "/sounds/" + name + ".wav";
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
