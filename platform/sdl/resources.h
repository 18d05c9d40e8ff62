#pragma once
// Sprites and clips as files. Portraits ("1".."1000") come from the content pack in use; the UI
// looks and the sounds always come from the game's own content folder, whichever pack is played.
#include <string>
#include <unordered_map>

#include "core/media.h"

namespace platform_sdl {

// Where the file of a named sprite or clip lies, for the renderer and the mixer.
class MediaFiles {
 public:
  virtual ~MediaFiles() = default;
  virtual std::string spriteFile(const std::string& name) const = 0;
  virtual std::string clipFile(const std::string& name) const = 0;
  // Whether the sprite's file is still on its way (fetched from a site): the renderer then draws
  // nothing for it yet and looks again later, instead of taking it for missing.
  virtual bool spriteFileComing(const std::string& name) const {
    (void)name;
    return false;
  }
};

class SdlResources final : public core::Resources, public MediaFiles {
 public:
  // absentPictureKind: the extension a picture's file is named with when none is there yet (a
  // page fetches it under that name: platform/web/web_resources.h).
  SdlResources(std::string packDir, std::string gameContentDir, std::string absentPictureKind = ".png");

  // Sprite{name} when its file is a regular file of at most 8 MiB, an empty one when not (said
  // once in the log unless the file is simply missing). Answers are remembered.
  core::Sprite loadSprite(const std::string& name) override;
  core::Clip loadClip(const std::string& name) override;
  // A file on the disk is there or missing: every sprite is ready at once.
  core::SpriteReadiness spriteReadiness(const std::string&) override { return core::SpriteReadiness::ready; }
  std::string contentDir() const override { return packDir_; }

  // <pack>/players/<name>.webp, .jpg or .png for a decimal name, <game content>/ui/<name>.webp,
  // .jpg or .png for any other: the first of them that is there, else absentPictureKind's.
  std::string spriteFile(const std::string& name) const override;
  // <game content>/sounds/<name>.ogg, else <name>.wav
  std::string clipFile(const std::string& name) const override;

 private:
  std::string packDir_, gameDir_, absentPicture_;
  std::unordered_map<std::string, bool> spriteExists_, clipExists_;
};

// The media files of the process's resources when they are ours; nullptr otherwise (a test's
// fake resources, or none set yet).
const MediaFiles* currentMediaFiles();

}  // namespace platform_sdl
