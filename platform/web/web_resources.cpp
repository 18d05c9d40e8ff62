#include "platform/web/web_resources.h"

#include "platform/web/portraits.h"

namespace platform_web {

WebResources::WebResources(std::string packDir, std::string gameContentDir)
    : files_(packDir, std::move(gameContentDir)), packDir_(std::move(packDir)) {}

bool WebResources::isPortrait(const std::string& name) const {
  const std::string file = files_.spriteFile(name);
  const std::string players = packDir_ + "/players/";
  return !file.empty() && file.compare(0, players.size(), players) == 0;
}

core::Sprite WebResources::loadSprite(const std::string& name) {
  if (isPortrait(name)) fetchFileNow(url(name), files_.spriteFile(name));
  return files_.loadSprite(name);
}

void WebResources::prefetchPortrait(int id) {
  const std::string name = std::to_string(id);
  if (isPortrait(name)) prefetchFile(url(name), files_.spriteFile(name));
}

}  // namespace platform_web
