#pragma once
// A device whose language, version and package id a test sets, and that records the links it
// is asked to open, what goes on the clipboard and the notices it shows.
#include <string>
#include <vector>

#include "core/device.h"
#include "core/types.h"

namespace testing_support {

class FakeDevice final : public core::Device {
 public:
  std::string language = kLanguageEnglish;
  std::string version = "1.3";
  std::string package = "org.pitchquiz.game";
  bool opensLinks = true;    // false: like a desktop with no store app
  bool hasClipboard = true;
  mutable int languageReads = 0;

  std::vector<std::string> opened, clipboard, notices;

  std::string systemLanguage() const override {
    ++languageReads;
    return language;
  }
  std::string appVersion() const override { return version; }
  std::string packageId() const override { return package; }
  bool openUrl(const std::string& url) override {
    opened.push_back(url);
    return opensLinks;
  }
  bool copyToClipboard(const std::string& text) override {
    if (!hasClipboard) return false;
    clipboard.push_back(text);
    return true;
  }
  void showNotice(const std::string& text, double) override { notices.push_back(text); }
};

}  // namespace testing_support
