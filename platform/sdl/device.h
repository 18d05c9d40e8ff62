#pragma once
// Facts about the device and the app, and opening links with the system's handler.
#include <optional>
#include <string>

#include "core/device.h"
#include "core/types.h"  // kLanguageTurkish, kLanguageEnglish: what systemLanguage() gives

namespace platform_sdl {

// The device as SDL sees it. Headless: links are only reported in the trace, never opened.
class SdlDevice final : public core::Device {
 public:
  explicit SdlDevice(bool headless = false) : headless_(headless) {}

  // The system's first preferred language (from SDL, else the environment), unless overridden.
  int systemLanguage() const override;
  std::string appVersion() const override;
  std::string packageId() const override;
  // Traces "url <url>", then hands the link to the system (not when headless).
  void openUrl(const std::string& url) override;

  // The language chosen on the command line ("tr" or "en") wins over the system's. False, and
  // nothing changes, for any other text.
  bool overrideLanguage(const std::string& choice);

 private:
  bool headless_;
  std::optional<int> override_;
  mutable std::optional<int> detected_;
};

}  // namespace platform_sdl
