// The roster's encoding (app/make_pack_encoding.h): signatures, byte order marks and UTF-16's zero
// bytes first, strict UTF-8 next, then a single-byte code page chosen by uchardet and the letters.
// Only the pack builder links uchardet; iconv is the C library's.
#include <iconv.h>
#include <uchardet/uchardet.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "app/make_pack_encoding.h"
#include "progress/roster_pack.h"

namespace app {
namespace {

// The bytes as UTF-8 through iconv; nothing when a byte is no character of `from` (at *badAt).
std::optional<std::string> convert(std::string_view bytes, const char* from, std::size_t* badAt = nullptr) {
  const iconv_t cd = ::iconv_open("UTF-8", from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::unique_ptr<void, int (*)(iconv_t)> close(cd, ::iconv_close);
  std::string out(bytes.size() * 3 + 16, '\0');  // a byte becomes at most three, a UTF-16 unit too
  char* in = const_cast<char*>(bytes.data());
  char* to = out.data();
  std::size_t inLeft = bytes.size(), outLeft = out.size();
  if (::iconv(cd, &in, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1) ||
      ::iconv(cd, nullptr, nullptr, &to, &outLeft) == static_cast<std::size_t>(-1)) {
    if (badAt) *badAt = bytes.size() - inLeft;
    return std::nullopt;
  }
  out.resize(out.size() - outLeft);
  return out;
}

// UTF-16 without a byte order mark: text that is mostly ASCII has a zero in every other byte.
// 'l' little endian, 'b' big endian, 0 neither.
char utf16Without(std::string_view bytes) {
  const std::size_t n = std::min<std::size_t>(bytes.size(), 8192) & ~std::size_t{1};
  if (n < 4) return 0;
  std::size_t evenZeros = 0, oddZeros = 0;
  for (std::size_t i = 0; i < n; i += 2) {
    evenZeros += bytes[i] == '\0';
    oddZeros += bytes[i + 1] == '\0';
  }
  const std::size_t units = n / 2;
  if (oddZeros * 10 >= units * 3 && evenZeros * 50 <= units) return 'l';
  if (evenZeros * 10 >= units * 3 && oddZeros * 50 <= units) return 'b';
  return 0;
}

// A workbook instead of text, from its first bytes (and, for a ZIP archive, the names inside).
std::string workbook(std::string_view bytes) {
  if (bytes.starts_with("PK\x03\x04")) {
    if (bytes.find("mimetypeapplication/vnd.oasis.opendocument.spreadsheet") != std::string_view::npos)
      return "an OpenDocument spreadsheet (.ods)";
    if (bytes.find("xl/") != std::string_view::npos) return "an Excel workbook (.xlsx)";
    return "a ZIP archive (an .xlsx, .ods or .numbers file is one)";
  }
  if (bytes.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return "an Excel 97-2003 workbook (.xls)";
  return "";
}

bool isLetter(char32_t c) {
  return (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) || (c >= 0x386 && c <= 0x3FF) || (c >= 0x400 && c <= 0x52F);
}

// How much a decoding reads as names: letters beyond ASCII count for it, anything else beyond
// ASCII (a symbol, a C1 control) against it.
int letterScore(const std::string& utf8) {
  const auto chars = progress::decodeUtf8(utf8);
  if (!chars) return -1'000'000;
  int score = 0;
  for (char32_t c : *chars)
    if (c >= 0x80) score += isLetter(c) ? 1 : -1;
  return score;
}

struct CodePage {
  const char* iconvName;
  std::string said;
};

// The first line holding a letter beyond ASCII, shown so that the publisher sees how it came out.
std::string sample(const std::string& text) {
  std::size_t start = 0;
  for (int line = 1; start < text.size(); ++line) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view l = std::string_view(text).substr(start, end - start);
    if (std::any_of(l.begin(), l.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
      std::string shown(l.substr(0, std::min<std::size_t>(l.size(), 80)));
      while (!shown.empty() && (static_cast<unsigned char>(shown.back()) & 0xC0) == 0x80) shown.pop_back();
      if (!shown.empty() && static_cast<unsigned char>(shown.back()) >= 0xC0) shown.pop_back();
      if (!shown.empty() && shown.back() == '\r') shown.pop_back();
      return "line " + std::to_string(line) + " reads \"" + shown + "\"";
    }
    start = end + 1;
  }
  return "";
}

RosterText readSingleByte(std::string_view bytes) {
  std::string guess;
  if (uchardet_t ud = uchardet_new()) {
    // Its guess settles long before a big roster's end.
    if (uchardet_handle_data(ud, bytes.data(), std::min<std::size_t>(bytes.size(), std::size_t{256} << 10)) == 0) {
      uchardet_data_end(ud);
      guess = uchardet_get_charset(ud);
    }
    uchardet_delete(ud);
  }
  for (char& c : guess) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  const bool c1 = std::any_of(bytes.begin(), bytes.end(), [](char b) {
    return static_cast<unsigned char>(b) >= 0x80 && static_cast<unsigned char>(b) <= 0x9F;
  });
  // Where Windows-1254 has Ğ İ Ş ğ ı ş, Windows-1252 and Latin-1 have Ð Ý Þ ð ý þ.
  const bool turkish = std::any_of(bytes.begin(), bytes.end(), [](char b) {
    const unsigned char u = static_cast<unsigned char>(b);
    return u == 0xD0 || u == 0xDD || u == 0xDE || u == 0xF0 || u == 0xFD || u == 0xFE;
  });
  // The likelier of the three first, on a tie.
  std::vector<CodePage> pages;
  if (turkish || guess == "ISO-8859-9" || guess == "WINDOWS-1254") pages.push_back({"WINDOWS-1254", "Windows-1254 (Turkish)"});
  if (c1) pages.push_back({"WINDOWS-1252", "Windows-1252 (Western European)"});
  pages.push_back({"ISO-8859-1", "Latin-1 (ISO-8859-1, Western European)"});
  if (!c1) pages.push_back({"WINDOWS-1252", "Windows-1252 (Western European)"});
  if (pages.front().iconvName != std::string("WINDOWS-1254")) pages.push_back({"WINDOWS-1254", "Windows-1254 (Turkish)"});
  // uchardet's own guess, when it is none of them, wins only by reading as more letters.
  const bool other = !guess.empty() && guess != "ASCII" && guess != "UTF-8" &&
                     std::none_of(pages.begin(), pages.end(), [&](const CodePage& p) { return guess == p.iconvName; });
  if (other) pages.push_back({guess.c_str(), guess + " (as uchardet guesses it)"});

  RosterText best;
  int bestScore = 0;
  for (const CodePage& page : pages) {
    std::optional<std::string> text = convert(bytes, page.iconvName);
    if (!text) continue;
    const int score = letterScore(*text);
    if (best.ok && score <= bestScore) continue;
    best.ok = true;
    best.text = std::move(*text);
    best.encoding = page.said;
    bestScore = score;
  }
  if (!best.ok) {
    best.why = "is neither UTF-8 nor UTF-16 nor a Windows code page the pack builder knows; save it as UTF-8: " +
               std::string(kSaveAsUtf8);
    return best;
  }
  best.converted = true;
  if (const std::string s = sample(best.text); !s.empty()) best.encoding += "; " + s;
  return best;
}

}  // namespace

RosterText readRosterText(std::string_view bytes) {
  RosterText out;
  if (const std::string book = workbook(bytes); !book.empty()) {
    out.why = "is " + book + ", not a CSV or TSV file; export it as one: " + std::string(kSaveAsUtf8);
    return out;
  }
  auto utf16 = [&](std::string_view units, const char* from, std::string said) {
    std::size_t badAt = 0;
    std::optional<std::string> text = convert(units, from, &badAt);
    if (!text) {
      out.why = "is " + said + ", but not valid UTF-16 at byte " + std::to_string(badAt) + "; save it as UTF-8: " +
                kSaveAsUtf8;
      return out;
    }
    out.ok = true;
    out.converted = true;
    out.text = std::move(*text);
    out.encoding = std::move(said);
    return out;
  };
  if (bytes.starts_with("\xFF\xFE")) return utf16(bytes.substr(2), "UTF-16LE", "UTF-16 LE with a byte order mark");
  if (bytes.starts_with("\xFE\xFF")) return utf16(bytes.substr(2), "UTF-16BE", "UTF-16 BE with a byte order mark");
  if (const char order = utf16Without(bytes))
    return utf16(bytes, order == 'l' ? "UTF-16LE" : "UTF-16BE",
                 std::string(order == 'l' ? "UTF-16 LE" : "UTF-16 BE") + " without a byte order mark");

  const bool bom = bytes.starts_with("\xEF\xBB\xBF");
  const std::string_view body = bom ? bytes.substr(3) : bytes;
  if (body.find('\0') != std::string_view::npos) {
    out.why = "holds NUL bytes, so it is no text file; save it as UTF-8: " + std::string(kSaveAsUtf8);
    return out;
  }
  if (progress::decodeUtf8(body)) {
    out.ok = true;
    out.text = std::string(body);
    out.encoding = bom ? "UTF-8 with a byte order mark" : "UTF-8";
    return out;
  }
  return readSingleByte(body);
}

}  // namespace app
