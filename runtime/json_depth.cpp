/*
 * Scans the text once, tracking whether it is inside a string, so [{"a":"]"}] gives 2.
 */
#include "runtime/json_depth.h"

#include <algorithm>

namespace runtime {

std::size_t jsonNestingDepth(std::string_view text) {
  std::size_t depth = 0, deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;  // whatever is escaped, a quote among it
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      // An unmatched closer is ignored, since the unsigned depth would wrap below zero.
      --depth;
    }
  }
  return deepest;
}

}  // namespace runtime
