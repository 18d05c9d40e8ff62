/*
 * Splits a URL's query into decoded name and value pairs, and looks up a request's parameters and
 * headers by name. The lookups share one search, which returns a pointer into the request's own
 * list, or null when the name is absent. The string getters turn that null into an empty string,
 * so only the has... calls tell a missing name from an empty value.
 */
#include "server/http.h"

#include <strings.h>

namespace pqs {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool decode(const std::string& in, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '+') {
      out += ' ';
    } else if (in[i] == '%') {
      // Both hex digits must be there: "%41" passes and gives A, "%4" fails.
      if (i + 2 >= in.size()) return false;
      const int hi = hexValue(in[i + 1]), lo = hexValue(in[i + 2]);
      if (hi < 0 || lo < 0) return false;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += in[i];
    }
  }
  return true;
}

template <typename List>
const std::string* find(const List& list, const std::string& name, bool anyCase) {
  for (const auto& [k, v] : list)
    if (anyCase ? strcasecmp(k.c_str(), name.c_str()) == 0 : k == name) return &v;
  return nullptr;
}

}  // namespace

bool Request::hasHeader(const std::string& name) const { return find(headers, name, true) != nullptr; }
std::string Request::header(const std::string& name) const {
  const std::string* v = find(headers, name, true);
  return v ? *v : std::string();
}
bool Request::hasParam(const std::string& name) const { return find(params, name, false) != nullptr; }
std::string Request::param(const std::string& name) const {
  const std::string* v = find(params, name, false);
  return v ? *v : std::string();
}

std::vector<std::pair<std::string, std::string>> parseQuery(const std::string& query) {
  std::vector<std::pair<std::string, std::string>> out;
  std::size_t start = 0;
  while (start <= query.size()) {
    std::size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    // The split comes before decoding, so an encoded %26 or %3D stays inside its name or value.
    const std::string part = query.substr(start, end - start);
    if (!part.empty()) {
      const std::size_t eq = part.find('=');
      // Without '=' the whole part is the name and the value is empty.
      const std::string k = part.substr(0, eq), v = eq == std::string::npos ? "" : part.substr(eq + 1);
      std::string dk, dv;
      out.emplace_back(decode(k, dk) ? dk : k, decode(v, dv) ? dv : v);
    }
    start = end + 1;
  }
  return out;
}

}  // namespace pqs
