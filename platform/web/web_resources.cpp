#include "platform/web/web_resources.h"

#include "platform/web/portraits.h"

namespace platform_web {

WebResources::WebResources(std::string packDir, std::string gameContentDir)
    // The site carries its portraits and the advertisements' art as WebP (cmake/web.cmake's
    // stage converts them): a file not fetched yet is fetched under that name.
    : files_(packDir, std::move(gameContentDir), ".webp"), packDir_(std::move(packDir)) {}

bool WebResources::isPortrait(const std::string& name) const {
  const std::string file = files_.spriteFile(name);
  const std::string players = packDir_ + "/players/";
  return !file.empty() && file.compare(0, players.size(), players) == 0;
}

core::Sprite WebResources::loadSprite(const std::string& name) {
  if (isPortrait(name)) spriteFile(name);
  return files_.loadSprite(name);
}

std::string WebResources::spriteFile(const std::string& name) const {
  std::string path = files_.spriteFile(name);
  if (!path.empty()) fetchFileNow(url(path), path);
  return path;
}

void WebResources::prefetchPortrait(int id) {
  const std::string name = std::to_string(id);
  if (!isPortrait(name)) return;
  const std::string path = files_.spriteFile(name);
  prefetchFile(url(path), path);
}

}  // namespace platform_web
