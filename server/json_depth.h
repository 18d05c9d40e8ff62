// How deeply a JSON text nests, read in one pass before any parser builds a value from it.
#pragma once
#include <string_view>

namespace pqs {

// True when no array or object in `text` opens deeper than `maxDepth` levels (brackets inside
// strings do not count). Text that is not JSON may pass; the parser refuses it afterwards.
bool jsonDepthWithin(std::string_view text, int maxDepth);

}  // namespace pqs
