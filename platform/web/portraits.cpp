/*
 * Passes file requests straight to the page's Module.pitchquizFiles, which must exist before the
 * first call; no state is kept on the C++ side.
 */
#include "platform/web/portraits.h"

#include <emscripten.h>

namespace platform_web {
namespace {

// The page's answer: 0 there, 1 coming, 2 failed, 3 missing (pre_portraits.js, Module.pitchquizFiles).
SiteFile fromPage(int state) {
  switch (state) {
    case 0: return SiteFile::there;
    case 2: return SiteFile::failed;
    case 3: return SiteFile::missing;
    // Any unlisted number also counts as coming, so WebResources::loadSprite holds off the lookup
    // that remembers its answer.
    default: return SiteFile::coming;
  }
}

}  // namespace

void prefetchFile(const std::string& url, const std::string& path) {
  // UTF8ToString makes JavaScript copies, so a queued fetch does not depend on these pointers
  // after the call.
  EM_ASM({ Module.pitchquizFiles.prefetch(UTF8ToString($0), UTF8ToString($1)); }, url.c_str(), path.c_str());
}

SiteFile wantFile(const std::string& url, const std::string& path) {
  return fromPage(EM_ASM_INT({ return Module.pitchquizFiles.want(UTF8ToString($0), UTF8ToString($1)); }, url.c_str(),
                             path.c_str()));
}

void fetchAgain(const std::string& url, const std::string& path) {
  EM_ASM({ Module.pitchquizFiles.retry(UTF8ToString($0), UTF8ToString($1)); }, url.c_str(), path.c_str());
}

// EM_ASM_INT would drop the fraction of a millisecond.
double typicalFetchMs() { return EM_ASM_DOUBLE({ return Module.pitchquizFiles.typicalMs(); }); }

}  // namespace platform_web
