#pragma once
// The game's resources in the browser: the desktop's (platform/sdl/resources.h), with the
// portraits fetched from the site as they are needed (platform/web/portraits.h).
#include <set>
#include <string>

#include "platform/sdl/resources.h"

namespace platform_web {

class WebResources final : public core::Resources, public platform_sdl::MediaFiles {
 public:
  WebResources(std::string packDir, std::string gameContentDir);

  // A portrait not fetched yet is fetched now (the question waits), then looked up as on the
  // desktop.
  core::Sprite loadSprite(const std::string& name) override;
  core::Clip loadClip(const std::string& name) override { return files_.loadClip(name); }
  std::string contentDir() const override { return files_.contentDir(); }
  // A sprite whose file is not in the page yet (a portrait, an advertisement's art) is fetched
  // from the site first: the page's files mirror the site's, /content/... at content/....
  std::string spriteFile(const std::string& name) const override;
  std::string clipFile(const std::string& name) const override { return files_.clipFile(name); }

  // Starts fetching the portrait of this player id, for a question soon to come.
  void prefetchPortrait(int id);

 private:
  static std::string url(const std::string& path) { return path.substr(path.find_first_not_of('/')); }
  bool isPortrait(const std::string& name) const;

  platform_sdl::SdlResources files_;
  std::string packDir_;
};

}  // namespace platform_web
