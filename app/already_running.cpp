/*
 * Tells the player, on standard error and then in a window, that another copy holds the data
 * directory. The language is settled first, the words are looked up in it, and one draw list is
 * built from them. That list is presented after each batch of events until one of them ends the
 * loop with the exit code carried by `e`.
 */
#include "app/already_running.h"

#include <iostream>

#include "core/draw.h"
#include "core/input.h"
#include "app/data_paths.h"
#include "platform/sdl/device.h"
#include "platform/sdl/window.h"

namespace app {

std::string alreadyRunningLanguage(const std::string& lang) {
  useGameCatalogues();
  platform_sdl::SdlDevice device;
  if (!lang.empty()) device.overrideLanguage(lang);
  return device.systemLanguage();
}

localization::AlreadyRunningTexts alreadyRunningTexts(const std::string& lang) {
  // The argument is evaluated first, so the catalogue folder is set before the words are looked
  // up.
  return localization::alreadyRunningTexts(alreadyRunningLanguage(lang));
}

int showAlreadyRunning(const AlreadyRunning& e, const std::string& lang) {
  std::cerr << e.what() << "\n";
  const localization::AlreadyRunningTexts words = alreadyRunningTexts(lang);
  platform_sdl::Window window;
  using core::DrawItem;
  const auto text = [](core::Rect r, std::string what, float size) {
    DrawItem t;
    t.kind = DrawItem::Kind::text;
    t.rect = r;
    t.text = std::move(what);
    t.fontSize = size;
    return t;
  };
  DrawItem back;
  back.rect = {0, 0, core::kCanvasWidth, core::kCanvasHeight};
  back.color = {24, 40, 72, 255};
  const core::DrawList screen{
      back,
      text({60, 600, 960, 220}, words.title, 80),
      text({60, 860, 960, 220}, words.body, 52),
      text({60, 1080, 960, 200}, e.dataDir, 44),
      text({60, 1300, 960, 220}, words.hint, 52),
  };
  for (;;) {
    for (const core::InputEvent& ev : window.pollEvents(-1)) {
      using T = core::InputEvent::Type;
      if (ev.type == T::quit || ev.type == T::keyBack || ev.type == T::keyActivate) return e.exitCode;
    }
    window.present(screen);
  }
}

}  // namespace app
