#pragma once
// How deeply a JSON text nests its arrays and objects, read from the raw text. The JSON library
// parses deep input without trouble, but copying or comparing a parsed value recurses once per
// level, so the scene loader refuses deep files before it parses them.
#include <cstddef>
#include <string_view>

namespace runtime {

// The deepest nesting of [ and { outside strings; a text that is not JSON still gets an answer
// (the parser reports what is wrong with it).
std::size_t jsonNestingDepth(std::string_view text);

}  // namespace runtime
