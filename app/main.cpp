// Pitch Quiz: the command line picks what to run; everything else lives in the app library.
#include <cstdlib>  // defines __GLIBC__ where glibc is the C library

#include "app/run.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // Textures come and go all game long (a portrait a question). glibc raises its threshold for
  // giving big blocks their own mapping each time such a block is freed, after which they come
  // from the heap and fragment it: the window grew by almost 1 MB a question. A fixed threshold
  // keeps them mapped and returned whole.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
#endif
  return app::run(argc, argv);
}
