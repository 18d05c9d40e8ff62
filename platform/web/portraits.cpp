/*
 * Passes both kinds of fetch, ahead of time and on demand, to the page's script on the browser's
 * main thread.
 */
#include "platform/web/portraits.h"

#include <emscripten.h>

namespace platform_web {

// The fetching lives in the page's script (pre.js): Module.pitchquizFiles.
void prefetchFile(const std::string& url, const std::string& path) {
  // Blocks until the script returns, so both c_str() pointers stay valid while it reads them.
  MAIN_THREAD_EM_ASM({ Module.pitchquizFiles.prefetch(UTF8ToString($0), UTF8ToString($1)); }, url.c_str(),
                     path.c_str());
}

bool fetchFileNow(const std::string& url, const std::string& path) {
  return MAIN_THREAD_EM_ASM_INT({ return Module.pitchquizFiles.fetchNow(UTF8ToString($0), UTF8ToString($1)) ? 1 : 0; },
                                url.c_str(), path.c_str()) != 0;
}

}  // namespace platform_web
