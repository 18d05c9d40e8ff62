#pragma once
// Text put into an HTML page the tools write (the report, the contact sheet): names and paths
// from a publisher's files may hold any character, so each that HTML reads as markup is escaped.
#include <string>

namespace app_html {

inline std::string escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace app_html
