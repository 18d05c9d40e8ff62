#pragma once
// A readable name for a case of a parameterised test, from its description: letters and digits
// kept, every other run of characters one underscore ("tap @actionNothing(2)" gives
// "tap_actionNothing_2"). Test names must be unique: describe cases so they are.
#include <cctype>
#include <string>
#include <string_view>

namespace testing_support {

inline std::string caseName(std::string_view what) {
  std::string out;
  bool gap = false;
  for (unsigned char c : what) {
    if (std::isalnum(c)) {
      if (gap && !out.empty()) out += '_';
      out += static_cast<char>(c);
      gap = false;
    } else {
      gap = true;
    }
  }
  return out.empty() ? "empty" : out;
}

}  // namespace testing_support
