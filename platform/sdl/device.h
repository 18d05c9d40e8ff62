#pragma once
// Facts about the device and the app, and opening links with the system's handler.
#include <functional>
#include <optional>
#include <string>

#include "core/device.h"

namespace platform_sdl {

// The device as SDL sees it. Headless: links and the clipboard are only reported in the trace
// ("url", "clipboard"); no link opens there.
class SdlDevice final : public core::Device {
 public:
  explicit SdlDevice(bool headless = false) : headless_(headless) {}

  // The system's language, unless overridden: SDL's preferred-locales hint when set, else the
  // environment (LC_ALL, LC_MESSAGES, LANG), else SDL's first preferred locale.
  std::string systemLanguage() const override;
  std::string appVersion() const override;
  std::string packageId() const override;
  // Traces "url <url>", then hands the link to the system (not when headless). False when the
  // system could not open it, and always headless.
  bool openUrl(const std::string& url) override;
  // Headless: traces "clipboard <text>" and counts as done.
  bool copyToClipboard(const std::string& text) override;
  // Traces "notice <text>" (line breaks as " / ") and passes it to the notice shower, if any.
  void showNotice(const std::string& text, double seconds) override;

  // Who draws the notices (the app's overlay).
  using NoticeShower = std::function<void(const std::string& text, double seconds)>;
  void setNoticeShower(NoticeShower shower) { noticeShower_ = std::move(shower); }

  // The language chosen on the command line (a listed code: "en", "tr", "es") wins over the
  // system's. False, and nothing changes, for any other text.
  bool overrideLanguage(const std::string& choice);

 private:
  bool headless_;
  NoticeShower noticeShower_;
  std::optional<std::string> override_;
  mutable std::optional<std::string> detected_;
};

}  // namespace platform_sdl
