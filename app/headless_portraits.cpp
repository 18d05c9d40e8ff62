/*
 * Wraps the game's resources and steps in only for sprites whose name is all digits:
 * spriteReadiness decides whether such a sprite comes, is pending or has failed, and remembers it
 * in two sets that askAgain and later calls depend on.
 */
#include "app/headless_portraits.h"

#include <algorithm>
#include <cctype>

#include "core/trace.h"

namespace app {

HeldPortraits::HeldPortraits(core::Resources& inner)
    : inner_(inner), files_(dynamic_cast<const platform_sdl::MediaFiles*>(&inner)) {}

bool HeldPortraits::isPortrait(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

core::SpriteReadiness HeldPortraits::spriteReadiness(const std::string& name) {
  if (!isPortrait(name) || had_.count(name)) return inner_.spriteReadiness(name);
  if (withholding_) {
    if (held_.insert(name).second) core::trace("portrait", "withheld " + name);
    return core::SpriteReadiness::pending;
  }
  if (held_.count(name)) return core::SpriteReadiness::failed;
  had_.insert(name);
  return inner_.spriteReadiness(name);
}

core::Sprite HeldPortraits::loadSprite(const std::string& name) {
  // Goes through this class's own spriteReadiness, so a direct load also records the name as had
  // or withheld, and gives an empty sprite unless ready.
  if (isPortrait(name) && spriteReadiness(name) != core::SpriteReadiness::ready) return {};
  return inner_.loadSprite(name);
}

void HeldPortraits::askAgain(const std::string& name) {
  core::trace("portrait", "asked again " + name);
  if (!withholding_) held_.erase(name);
  inner_.askAgain(name);
}

}  // namespace app
