#pragma once
// Breaking a text into lines that fit a width. The measure is given, so the rule is the same
// for the font in use and for anything else that can tell a line's width.
#include <functional>
#include <string>
#include <vector>

namespace platform_sdl {

// Width in pixels of one line of UTF-8 text.
using MeasureLine = std::function<int(const std::string&)>;

// Lines in order: '\n' always breaks, spaces break where the next word would not fit, and a
// word wider than the whole width is cut between characters. maxWidth <= 0: no wrapping.
// Empty text gives no lines.
std::vector<std::string> wrapText(const std::string& text, int maxWidth, const MeasureLine& measure);

}  // namespace platform_sdl
