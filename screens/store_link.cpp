/*
 * Tries the system first and falls back to the clipboard and a notice only when the link could not
 * be opened.
 */
#include "screens/store_link.h"

#include "core/platform.h"
#include "localization/language_manager.h"

namespace screens {

std::string storeNoticeText(const std::string& url, bool copied) {
  // Plain ASCII, like the rest of the game's Turkish texts.
  if (localization::turkishChosen())
    return copied ? "Bu cihazda magaza uygulamasi yok.\nBaglanti panoya kopyalandi."
                  : "Bu cihazda magaza uygulamasi yok.\nBaglanti: " + url;
  // `+` binds tighter than `?:`, so only the not-copied text ends with the link.
  return copied ? "No store app on this device.\nThe link is copied to the clipboard."
                : "No store app on this device.\nThe link: " + url;
}

void openStoreLink(const std::string& url) {
  core::Device& device = core::device();
  if (device.openUrl(url)) return;
  // Copied before the notice, whose wording depends on the result.
  const bool copied = device.copyToClipboard(url);
  device.showNotice(storeNoticeText(url, copied), kStoreNoticeSeconds);
}

}  // namespace screens
