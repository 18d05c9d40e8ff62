#pragma once
// Opening a store page. Where the system cannot open the link (a desktop has no store app),
// the player is told so and the link goes to the clipboard, so a tap never fails silently.
#include <string>

namespace screens {

inline constexpr double kStoreNoticeSeconds = 3.5;

// The notice for a link the system could not open, in the game's language (the player's
// setting, else the system's).
std::string storeNoticeText(const std::string& url, bool copied);

void openStoreLink(const std::string& url);

}  // namespace screens
