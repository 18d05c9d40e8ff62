#pragma once
// The game's resources in the browser: the desktop's (platform/sdl/resources.h), with the files
// the first download leaves out (the portraits, the advertisements' art) fetched from the site in
// the background (platform/web/portraits.h). Nothing waits for a fetch: a sprite on its way is
// pending, and is loaded once it is there.
#include <string>

#include "platform/sdl/resources.h"
#include "platform/web/portraits.h"

namespace platform_web {

class WebResources final : public core::Resources, public platform_sdl::MediaFiles {
 public:
  WebResources(std::string packDir, std::string gameContentDir);

  // A sprite whose file is not here yet gives none (and is not taken for missing); once here (or
  // known missing from the site) it is looked up as on the desktop.
  core::Sprite loadSprite(const std::string& name) override;
  // Its file here, or known missing: ready; on its way: pending (and fetched before the others);
  // given up on: failed.
  core::SpriteReadiness spriteReadiness(const std::string& name) override;
  void askAgain(const std::string& name) override;
  core::Clip loadClip(const std::string& name) override { return files_.loadClip(name); }
  std::string contentDir() const override { return files_.contentDir(); }
  // The page's files mirror the site's, /content/... at content/...: a sprite whose file is not
  // in the page yet is asked of the site, and the renderer draws it once it is here.
  std::string spriteFile(const std::string& name) const override;
  bool spriteFileComing(const std::string& name) const override;
  std::string clipFile(const std::string& name) const override { return files_.clipFile(name); }

  // Queues the fetch of this player's portrait, for a question soon to come.
  void prefetchPortrait(int id);

 private:
  static std::string url(const std::string& path) { return path.substr(path.find_first_not_of('/')); }
  // How the sprite's file stands, asked by what needs it now.
  SiteFile standing(const std::string& name) const;

  platform_sdl::SdlResources files_;
};

}  // namespace platform_web
