#pragma once
// Facts about the device and the app, the system's link handler, its clipboard and a short
// notice over the screen.
#include <string>

namespace core {

class Device {
 public:
  virtual ~Device() = default;
  // The system's language as the code of a language the game lists ("tr", "es"); "en" for any
  // language it does not.
  virtual std::string systemLanguage() const = 0;
  virtual std::string appVersion() const = 0;
  virtual std::string packageId() const = 0;
  // Hands the link to the system. False when nothing here opens it (a desktop has no store
  // app for "market://" links).
  virtual bool openUrl(const std::string& url) = 0;
  // Puts the text on the system's clipboard; false when there is none to put it on.
  virtual bool copyToClipboard(const std::string& text) = 0;
  // Shows a short message over the screen for `seconds`; it takes no taps.
  virtual void showNotice(const std::string& text, double seconds) = 0;
};

}  // namespace core
