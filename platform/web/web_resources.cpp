#include "platform/web/web_resources.h"

namespace platform_web {

WebResources::WebResources(std::string packDir, std::string gameContentDir)
    // The site carries its portraits and the advertisements' art as WebP (cmake/web.cmake's
    // stage converts them): a file not fetched yet is fetched under that name.
    : files_(std::move(packDir), std::move(gameContentDir), ".webp") {}

SiteFile WebResources::standing(const std::string& name) const {
  const std::string path = files_.spriteFile(name);
  return path.empty() ? SiteFile::missing : wantFile(url(path), path);
}

core::Sprite WebResources::loadSprite(const std::string& name) {
  const SiteFile f = standing(name);
  // The desktop's lookup remembers its answer: it is asked only once the answer is final.
  if (f == SiteFile::coming || f == SiteFile::failed) return {};
  return files_.loadSprite(name);
}

core::SpriteReadiness WebResources::spriteReadiness(const std::string& name) {
  switch (standing(name)) {
    case SiteFile::coming: return core::SpriteReadiness::pending;
    case SiteFile::failed: return core::SpriteReadiness::failed;
    default: return core::SpriteReadiness::ready;
  }
}

void WebResources::askAgain(const std::string& name) {
  const std::string path = files_.spriteFile(name);
  if (!path.empty()) fetchAgain(url(path), path);
}

std::string WebResources::spriteFile(const std::string& name) const {
  std::string path = files_.spriteFile(name);
  if (!path.empty()) wantFile(url(path), path);
  return path;
}

bool WebResources::spriteFileComing(const std::string& name) const { return standing(name) == SiteFile::coming; }

void WebResources::prefetchPortrait(int id) {
  const std::string path = files_.spriteFile(std::to_string(id));
  if (!path.empty()) prefetchFile(url(path), path);
}

}  // namespace platform_web
