/*
 * Hands a store link to the system and, only when that is refused, tries the clipboard and shows a
 * timed notice.
 */
#include "screens/store_link.h"

#include "core/platform.h"
#include "localization/catalogues.h"

namespace screens {

std::string storeNoticeText(const std::string& url, bool copied) {
  const std::string language = localization::chosenLanguage();
  if (copied) return localization::translate(language, PQ_TEXT("storecopied", "No store app on this device.\nThe link is copied to the clipboard."));
  // %1: the store's link.
  std::string text = localization::translate(language, PQ_TEXT("storelink", "No store app on this device.\nThe link: %1"));
  // Only the first %1 is replaced; a translation without one is shown as it stands, with no link
  // in it.
  if (const auto at = text.find("%1"); at != std::string::npos) text.replace(at, 2, url);
  return text;
}

void openStoreLink(const std::string& url) {
  core::Device& device = core::device();
  if (device.openUrl(url)) return;
  const bool copied = device.copyToClipboard(url);
  device.showNotice(storeNoticeText(url, copied), kStoreNoticeSeconds);
}

}  // namespace screens
