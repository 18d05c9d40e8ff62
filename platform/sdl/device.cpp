#include "platform/sdl/device.h"

#include <SDL.h>

#include <cstdlib>

#include "build_settings.h"
#include "core/trace.h"
#include "platform/sdl/locale.h"

namespace platform_sdl {
namespace {

std::string preferredLocale() {
  std::string code;
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    if (locales[0].language) code = locales[0].language;
    SDL_free(locales);
  }
  if (code.empty()) code = localeFromEnvironment([](const char* name) { return std::getenv(name); });
  return code;
}

}  // namespace

int SdlDevice::systemLanguage() const {
  if (override_) return *override_;
  if (!detected_) detected_ = languageFromLocale(preferredLocale());
  return *detected_;
}

std::string SdlDevice::appVersion() const { return build_settings::appVersion; }

std::string SdlDevice::packageId() const { return build_settings::packageId; }

bool SdlDevice::overrideLanguage(const std::string& choice) {
  const auto language = languageFromChoice(choice);
  if (language) override_ = language;
  return language.has_value();
}

void SdlDevice::openUrl(const std::string& url) {
  core::trace("url", url);
  if (headless_) return;
  if (SDL_OpenURL(url.c_str()) != 0) core::logInfo("SDL: cannot open the link " + url + ": " + SDL_GetError());
}

}  // namespace platform_sdl
