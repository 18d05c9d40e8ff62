#pragma once
// Facts about the device and the app, and the system's link handler.
#include <string>

namespace core {

class Device {
 public:
  virtual ~Device() = default;
  virtual int systemLanguage() const = 0;  // kLanguageTurkish (37) for Turkish
  virtual std::string appVersion() const = 0;
  virtual std::string packageId() const = 0;
  virtual void openUrl(const std::string& url) = 0;
};

}  // namespace core
