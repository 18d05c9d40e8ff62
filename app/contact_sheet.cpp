/*
 * Builds one self-contained HTML page of portraits and puts it on disk beside the pack. The page
 * text is assembled in memory: a summary counted over all entries, a fixed style sheet sized to
 * the photo box, then one figure per entry with its picture inlined as base64. Names, titles and
 * warnings are escaped on their way in. Writing is a separate step that goes through a temporary
 * file, so a failed write leaves an earlier sheet as it was.
 */
#include "app/contact_sheet.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include "app/html_escape.h"

namespace app {
namespace fs = std::filesystem;

namespace {

// Each group of three bytes becomes 24 bits, read out as four 6-bit digits; a short last group is
// filled with zero bits and padded with '='. For the two bytes "Ma" (77, 97) the digits are 19, 22
// and 4, giving "TWE=".
std::string base64(const std::string& bytes) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // Where char is signed, a byte such as 0xFF would widen to a negative number and spill ones
    // over the neighbouring bits of n; the cast keeps it within 0 to 255.
    const unsigned a = static_cast<unsigned char>(bytes[i]);
    const unsigned b = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
    const unsigned c = i + 2 < bytes.size() ? static_cast<unsigned char>(bytes[i + 2]) : 0;
    const unsigned n = a << 16 | b << 8 | c;
    out += digits[n >> 18 & 63];
    out += digits[n >> 12 & 63];
    out += i + 1 < bytes.size() ? digits[n >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? digits[n & 63] : '=';
  }
  return out;
}

}  // namespace

std::string contactSheetPath(const std::string& packDir) {
  // Made absolute so that a bare "pack" or "." still has a parent folder to put the sheet in. With
  // /w as the current folder, "a/" becomes "/w/a/", loses its empty last part below, and yields
  // "/w/a-contact-sheet.html".
  fs::path pack = fs::absolute(packDir).lexically_normal();
  if (!pack.has_filename()) pack = pack.parent_path();  // "pack/"
  return (pack.parent_path() / (pack.filename().string() + "-contact-sheet.html")).string();
}

std::string contactSheetHtml(const std::string& title, int boxWidth, int boxHeight, const std::vector<SheetEntry>& entries) {
  std::map<std::string, int> byHow;
  int warned = 0;
  for (const SheetEntry& e : entries) {
    ++byHow[e.how];
    // Adds one per entry with warnings, however many it has.
    warned += !e.warnings.empty();
  }
  std::string summary = std::to_string(entries.size()) + " portraits of " + std::to_string(boxWidth) + "x" +
                        std::to_string(boxHeight) + "; placed by ";
  bool first = true;
  // The map iterates in key order, so the summary reads the same whatever order the entries came
  // in.
  for (const auto& [how, n] : byHow) {
    summary += (first ? "" : ", ") + how + " " + std::to_string(n);
    first = false;
  }
  summary += "; " + std::to_string(warned) + " with a warning";

  // The frame as the game draws it: a ring of about a ninth of the photo's width around it, the
  // photo's corners rounded under it.
  std::string html = R"(<!doctype html>
<html lang="en"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>)" + app_html::escaped(title) + R"(</title>
<style>
body{margin:0;padding:12px;background:#0b3d1e;color:#f4f6fa;font:14px/1.35 system-ui,sans-serif}
h1{font-size:18px;margin:0 0 4px}
p.sum{margin:0 0 12px;color:#cfd8dc}
.grid{display:grid;grid-template-columns:repeat(auto-fill,minmax(150px,1fr));gap:12px}
figure{margin:0;background:#10291a;border-radius:10px;padding:8px}
.frame{background:linear-gradient(#e9edf2,#9aa7b4);border-radius:12%/9.6%;padding:8.5%}
.frame img,.frame .none{display:block;width:100%;aspect-ratio:)" +
                     std::to_string(boxWidth) + "/" + std::to_string(boxHeight) + R"(;border-radius:4.5%/3.6%;object-fit:cover}
.frame .none{background:#333;color:#ccc;display:flex;align-items:center;justify-content:center}
figcaption{margin-top:6px;overflow-wrap:anywhere}
.n{color:#9fb3a6;font-size:12px}
.w{color:#ffc629;font-size:12px;margin-top:2px}
figure.warned{outline:2px solid #ffc629}
</style></head><body>
<h1>)" + app_html::escaped(title) + R"(</h1>
<p class="sum">)" + app_html::escaped(summary) + R"(</p>
<div class="grid">
)";
  for (const SheetEntry& e : entries) {
    html += e.warnings.empty() ? "<figure>" : "<figure class=\"warned\">";
    html += "<div class=\"frame\">";
    if (e.preview.empty())
      html += "<div class=\"none\">no preview</div>";
    else
      html += "<img alt=\"" + app_html::escaped(e.name) + "\" src=\"data:image/jpeg;base64," + base64(e.preview) + "\">";
    html += "</div><figcaption><b>" + app_html::escaped(e.name) + "</b><div class=\"n\">id " + std::to_string(e.id) + " · line " +
            std::to_string(e.line) + " · " + app_html::escaped(e.how) + "</div>";
    for (const std::string& w : e.warnings) html += "<div class=\"w\">" + app_html::escaped(w) + "</div>";
    html += "</figcaption></figure>\n";
  }
  html += "</div></body></html>\n";
  return html;
}

bool writeContactSheet(const std::string& path, const std::string& html, std::string* why) {
  // In the same folder as the target, so the rename stays within one file system.
  const std::string partial = path + ".part";
  std::error_code ec;
  fs::remove(partial, ec);  // a FIFO or a link in its place would hold or redirect the write
  std::FILE* f = std::fopen(partial.c_str(), "wb");
  if (!f) {
    *why = "cannot write " + partial + ": " + std::strerror(errno);
    return false;
  }
  // Kept for later instead of returning at once, so the file is closed on a short write too.
  const bool written = std::fwrite(html.data(), 1, html.size(), f) == html.size();
  // The close comes first because buffered bytes may reach the disk only then, and its failure
  // counts as a failed write. The rename is reached only when both went well.
  if (std::fclose(f) != 0 || !written || std::rename(partial.c_str(), path.c_str()) != 0) {
    *why = "cannot write " + path + ": " + std::strerror(errno);
    std::remove(partial.c_str());
    return false;
  }
  return true;
}

}  // namespace app
