#pragma once
// What a spreadsheet's export of a roster is, before it is read as CSV: UTF-8 (with or without
// a byte order mark), UTF-16 ("Unicode text": little or big endian, with or without a byte order
// mark), or a Windows code page (Turkish Windows-1254, Western Windows-1252, Latin-1), turned into
// UTF-8; or no text at all but a workbook (.xlsx, .ods, .xls), which is named as one.
//
// Byte order marks, UTF-16's zero bytes and strict UTF-8 decide first; what is left is a single
// byte code page, which uchardet guesses and the letters themselves settle: uchardet alone takes
// a short Western roster for Maltese or Central European, and the six letters Windows-1254 puts
// where Windows-1252 has Icelandic ones (Ğ ğ İ ı Ş ş for Ð ð Ý ý Þ þ) say Turkish.
#include <string>
#include <string_view>

namespace app {

struct RosterText {
  bool ok = false;
  std::string text;       // UTF-8, without a byte order mark
  std::string encoding;   // "UTF-8", "UTF-16 LE with a byte order mark", "Windows-1254 (Turkish)"...
  bool converted = false;  // read as something else than UTF-8: the caller warns
  std::string why;        // when not ok: "is an Excel workbook (.xlsx), not a CSV or TSV file; ..."
};

RosterText readRosterText(std::string_view bytes);

// How to save a roster from a spreadsheet as the pack builder reads it best.
inline constexpr const char* kSaveAsUtf8 =
    "in the spreadsheet, File > Save As > \"CSV UTF-8 (Comma delimited)\" (LibreOffice: File > Save As > "
    "\"Text CSV\", character set \"Unicode (UTF-8)\")";

}  // namespace app
