#pragma once
// The driver's portraits that do not come (`portraits withhold`, `portraits release`): the game's
// resources with the portraits held back as a site that stops answering holds them, so a script
// plays what a player on a dropped line sees. Everything else is the game's own resources.
#include <set>
#include <string>

#include "core/media.h"
#include "platform/sdl/resources.h"

namespace app {

class HeldPortraits final : public core::Resources, public platform_sdl::MediaFiles {
 public:
  // `inner` is the game's resources (and, for the renderer, its media files when it has them).
  explicit HeldPortraits(core::Resources& inner);

  // From now on a portrait the game has not had yet does not come: it is pending, said once in the
  // trace as `portrait withheld NAME`.
  void withhold() { withholding_ = true; }
  // The fault is lifted: a portrait asked for from now on comes. One withheld before is dropped
  // (failed) until the game asks for it again, as a request the site never answered.
  void release() { withholding_ = false; }

  core::Sprite loadSprite(const std::string& name) override;
  core::SpriteReadiness spriteReadiness(const std::string& name) override;
  // Traced as `portrait asked again NAME`; comes at once unless portraits are withheld.
  void askAgain(const std::string& name) override;
  core::Clip loadClip(const std::string& name) override { return inner_.loadClip(name); }
  std::string contentDir() const override { return inner_.contentDir(); }
  std::string spriteFile(const std::string& name) const override { return files_ ? files_->spriteFile(name) : ""; }
  std::string clipFile(const std::string& name) const override { return files_ ? files_->clipFile(name) : ""; }

 private:
  static bool isPortrait(const std::string& name);

  core::Resources& inner_;
  const platform_sdl::MediaFiles* files_;
  bool withholding_ = false;
  std::set<std::string> had_;   // came to the game: they stay
  std::set<std::string> held_;  // withheld and not yet asked for again since the release
};

}  // namespace app
