#pragma once
// Portraits (and the full-screen advertisements' art) are not in the page's first download: each
// is a plain file of the site (players/<id>.webp), fetched into the page's file system in the background by the
// page's script (pre_portraits.js, Module.pitchquizFiles), ahead of the question that shows it. Nothing
// here waits: the game asks how a file stands and shows it once it is there.
#include <string>

namespace platform_web {

enum class SiteFile {
  there,    // in the page's file system
  coming,   // queued or on its way
  failed,   // the fetch gave up (no answer, stood still, a server error): fetched again when asked
  missing,  // the site has no such file (404): left blank, as a missing file on the desktop
};

// Queues a fetch of url into path unless the file is there or already known; returns at once.
void prefetchFile(const std::string& url, const std::string& path);

// How the file stands, asked by what needs it now: one not there yet goes to the front of the
// queue (one whose fetch ahead failed is tried once more; after that only fetchAgain retries).
SiteFile wantFile(const std::string& url, const std::string& path);

// Fetches the file again: after a failure, or in place of a fetch that has stood still.
void fetchAgain(const std::string& url, const std::string& path);

// How long one fetch took lately (the median of the last few, ms); 0 before any came.
double typicalFetchMs();

}  // namespace platform_web
