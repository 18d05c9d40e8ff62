#pragma once
// The contact sheet a pack builder writes beside the pack it made: one HTML file with every
// portrait in it (as small JPEGs written into the page), framed as the game frames it, with its
// roster line, its name, how its crop was placed and what was said of it. Nothing outside the
// file is loaded: it can be mailed, or opened on a phone.
#include <string>
#include <vector>

namespace app {

struct SheetEntry {
  int id = 0;    // in the pack
  int line = 0;  // in the roster
  std::string name;
  std::string how;      // "face", "top", "centre", "attention", "focus"
  std::string preview;  // JPEG bytes; empty: none to show
  std::vector<std::string> warnings;
};

// Where the sheet of the pack in `packDir` goes: beside it, "<pack>-contact-sheet.html".
std::string contactSheetPath(const std::string& packDir);

// The page itself.
std::string contactSheetHtml(const std::string& title, int boxWidth, int boxHeight, const std::vector<SheetEntry>& entries);

// Written whole or not at all; false with why.
bool writeContactSheet(const std::string& path, const std::string& html, std::string* why);

}  // namespace app
