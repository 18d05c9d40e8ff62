/*
 * Answers questions about language and build, and passes links, clipboard text and notices on to
 * the system or the app. The language comes from override_ when a valid choice was made, otherwise
 * from a locale detected at the first question and kept. When headless, links and clipboard text
 * end at the trace and never reach SDL.
 */
#include "platform/sdl/device.h"

#include <SDL.h>

#include <cstdlib>

#include "build_settings.h"
#include "core/trace.h"
#include "platform/sdl/link_rules.h"
#include "platform/sdl/locale.h"

namespace platform_sdl {
namespace {

std::string sdlPreferredLocale() {
  std::string code;
  // The list is a single allocation, so one SDL_free releases it; the code has to be copied out
  // before that.
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    if (locales[0].language) code = locales[0].language;
    SDL_free(locales);
  }
  return code;
}

// Locales set for SDL on purpose (its hint) first; then the environment in the POSIX order
// (LC_ALL, LC_MESSAGES, LANG), which SDL's own look reads as LANG before anything; then what
// SDL finds on systems without that environment.
std::string preferredLocale() {
  // The hint is only tested here, since SDL_GetPreferredLocales reads it itself; an empty hint
  // counts as unset.
  if (const char* hint = SDL_GetHint(SDL_HINT_PREFERRED_LOCALES); hint && *hint) return sdlPreferredLocale();
  std::string code = localeFromEnvironment([](const char* name) { return std::getenv(name); });
  return code.empty() ? sdlPreferredLocale() : code;
}

}  // namespace

std::string SdlDevice::systemLanguage() const {
  if (override_) return *override_;
  if (!detected_) detected_ = languageFromLocale(preferredLocale());
  return *detected_;
}

std::string SdlDevice::appVersion() const { return build_settings::appVersion; }

std::string SdlDevice::packageId() const { return build_settings::packageId; }

bool SdlDevice::overrideLanguage(const std::string& choice) {
  const auto language = languageFromChoice(choice);
  // An unknown choice leaves an earlier override standing.
  if (language) override_ = language;
  return language.has_value();
}

bool SdlDevice::openUrl(const std::string& url) {
  core::trace("url", url);
  if (headless_) return false;
  if (!linkOpensHere(url, SDL_GetPlatform(), programOnPath)) {
    core::logInfo("SDL: nothing on this system opens the link " + url);
    return false;
  }
  if (SDL_OpenURL(url.c_str()) == 0) return true;
  core::logInfo("SDL: cannot open the link " + url + ": " + SDL_GetError());
  return false;
}

bool SdlDevice::copyToClipboard(const std::string& text) {
  if (headless_) {
    core::trace("clipboard", text);
    return true;
  }
  if (SDL_SetClipboardText(text.c_str()) == 0) return true;
  core::logWarning(std::string("SDL: cannot put the link on the clipboard: ") + SDL_GetError());
  return false;
}

void SdlDevice::showNotice(const std::string& text, double seconds) {
  std::string line = text;
  // Each search starts over, yet the loop ends because the replacement holds no line break: "a\nb"
  // becomes "a / b". The shower still gets the original text.
  for (std::size_t at; (at = line.find('\n')) != std::string::npos;) line.replace(at, 1, " / ");
  core::trace("notice", line);
  if (noticeShower_) noticeShower_(text, seconds);
}

}  // namespace platform_sdl
