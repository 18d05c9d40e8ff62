#pragma once
// Portraits are not packed into the page's first download: each is a plain file of the site
// (players/<id>.webp), fetched into the page's file system shortly before its question. A
// question whose portrait has not arrived yet waits for it, as on a slow disk.
#include <string>

namespace platform_web {

// Starts fetching url into path unless it is there or on its way; returns at once.
void prefetchFile(const std::string& url, const std::string& path);

// Makes sure path is there: waits for a fetch on its way, or fetches url now. False when the
// site has no such file (a missing portrait, left blank as on the desktop).
bool fetchFileNow(const std::string& url, const std::string& path);

}  // namespace platform_web
