/*
 * Splits text into paragraphs at line breaks, then fills each line word by word for as long as the
 * measure says it fits. A word too wide for a line of its own goes through cutWord().
 */
#include "platform/sdl/text_layout.h"

namespace platform_sdl {
namespace {

// Keeps empty parts and gives at least one: "a\n\nb" gives "a", "" and "b".
std::vector<std::string> splitOn(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = s.find(sep, start);
    parts.push_back(s.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Cuts a word that fits no line into pieces that fit, at least one character each.
std::vector<std::string> cutWord(const std::string& word, int maxWidth, const MeasureLine& measure) {
  std::vector<std::string> pieces;
  std::string piece;
  for (std::size_t i = 0; i < word.size();) {
    std::size_t next = i + 1;
    while (next < word.size() && isContinuationByte(word[next])) ++next;
    const std::string ch = word.substr(i, next - i);
    // An empty piece takes its character unmeasured, so a width below one character still moves
    // forward.
    if (!piece.empty() && measure(piece + ch) > maxWidth) {
      pieces.push_back(piece);
      piece.clear();
    }
    piece += ch;
    i = next;
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

}  // namespace

std::vector<std::string> wrapText(const std::string& text, int maxWidth, const MeasureLine& measure) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  for (const std::string& paragraph : splitOn(text, '\n')) {
    if (maxWidth <= 0) {
      lines.push_back(paragraph);
      continue;
    }
    std::string line;
    for (const std::string& word : splitOn(paragraph, ' ')) {
      // Runs of spaces shrink to one, and those at either end of a paragraph vanish.
      if (word.empty()) continue;
      const std::string joined = line.empty() ? word : line + " " + word;
      if (measure(joined) <= maxWidth) {
        line = joined;
        continue;
      }
      if (!line.empty()) lines.push_back(line);
      line = word;
      if (measure(word) > maxWidth) {
        std::vector<std::string> pieces = cutWord(word, maxWidth, measure);
        // The last piece stays open for the next word: at width 3, one per character, "abcdefg h"
        // gives "abc", "def", "g h".
        line = pieces.back();
        pieces.pop_back();
        lines.insert(lines.end(), pieces.begin(), pieces.end());
      }
    }
    // Also pushes an empty line, which keeps blank paragraphs.
    lines.push_back(line);
  }
  return lines;
}

}  // namespace platform_sdl
