// key = value lines, '#' comments; every PITCHQUIZ_SERVICES_<KEY> in the environment wins.
#include "server/config.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace pqs {
namespace {

// A string of blanks alone returns early, because substr would throw if it started at npos. The
// carriage return counts as blank, so a file with CRLF line ends reads the same.
std::string trim(const std::string& s) {
  const auto a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

// Accepts only a whole decimal number within lo to hi. The test on end refuses trailing text, so
// "80x" stops at the x and fails, as do an empty value and one too large for int. `out` keeps its
// old value on failure.
bool toInt(const std::string& v, int lo, int hi, int& out) {
  int n = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (ec != std::errc() || end != v.data() + v.size() || n < lo || n > hi) return false;
  out = n;
  return true;
}

// Applies one setting; false with `error` set when the key or the value is wrong.
bool apply(Config& c, const std::string& key, const std::string& value, std::string& error) {
  auto intIn = [&](int lo, int hi, int& out) {
    if (toInt(value, lo, hi, out)) return true;
    error = key + " must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", not \"" + value + "\"";
    return false;
  };
  if (key == "listen") {
    // The last colon splits host from port, so a host may hold colons itself. Port 0 is accepted.
    const auto colon = value.rfind(':');
    if (colon == std::string::npos || colon == 0 || !toInt(value.substr(colon + 1), 0, 65535, c.port)) {
      error = "listen must be HOST:PORT (such as 127.0.0.1:8080), not \"" + value + "\"";
      return false;
    }
    c.host = value.substr(0, colon);
    return true;
  }
  if (key == "database_url") {
    c.databaseUrl = value;
    return true;
  }
  if (key == "origins") {
    // A later list replaces the earlier one instead of adding to it, so origins from the
    // environment drop those of the file. Blank items are skipped: "a, ,b" gives a and b.
    c.origins.clear();
    std::stringstream in(value);
    for (std::string o; std::getline(in, o, ',');)
      if (!trim(o).empty()) c.origins.push_back(trim(o));
    return true;
  }
  if (key == "threads") return intIn(1, 1024, c.threads);
  if (key == "pool_size") return intIn(1, 1024, c.poolSize);
  if (key == "rate_per_token") return intIn(1, 100000000, c.ratePerToken);
  if (key == "rate_per_address") return intIn(1, 100000000, c.ratePerAddress);
  if (key == "min_score_interval_ms") return intIn(0, 3600000, c.minScoreIntervalMs);
  if (key == "trust_forwarded_for") {
    if (value != "true" && value != "false") {
      error = "trust_forwarded_for must be true or false, not \"" + value + "\"";
      return false;
    }
    c.trustForwardedFor = value == "true";
    return true;
  }
  // An unknown key is an error, so a misspelt setting stops the load instead of leaving its
  // default in force unnoticed.
  error = "unknown setting \"" + key + "\"";
  return false;
}

// The keys looked up in the environment. A setting added to apply() must be added here too, or it
// works in the file alone.
constexpr const char* kKeys[] = {"listen", "database_url", "origins", "threads", "pool_size", "rate_per_token",
                                 "rate_per_address", "min_score_interval_ms", "trust_forwarded_for"};

}  // namespace

std::optional<Config> loadConfig(const std::string& file, std::string& error) {
  Config c;
  if (!file.empty()) {
    std::ifstream in(file);
    if (!in) {
      error = "cannot read the config file " + file;
      return std::nullopt;
    }
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
      ++lineNo;
      line = trim(line);
      // '#' starts a comment only as the first character of the trimmed line; after a value it is
      // part of the value.
      if (line.empty() || line[0] == '#') continue;
      // The first '=' splits, so a value may contain more of them: "a=b=c" is key a with value
      // b=c.
      const auto eq = line.find('=');
      std::string e;
      if (eq == std::string::npos) e = "a line must be key = value";
      else if (!apply(c, trim(line.substr(0, eq)), trim(line.substr(eq + 1)), e)) {
      }
      // A message in `e` is the sign of failure for both branches above, so each failing path of
      // apply() must set one.
      if (!e.empty()) {
        error = file + ":" + std::to_string(lineNo) + ": " + e;
        return std::nullopt;
      }
    }
  }
  for (const char* key : kKeys) {
    std::string name = "PITCHQUIZ_SERVICES_";
    // toupper is undefined for negative values, hence the cast to unsigned char first.
    for (const char* k = key; *k; ++k) name += static_cast<char>(std::toupper(static_cast<unsigned char>(*k)));
    // A variable that is set but empty still counts: it clears origins, and it is an error for a
    // number.
    if (const char* v = std::getenv(name.c_str())) {
      std::string e;
      if (!apply(c, key, v, e)) {
        error = name + ": " + e;
        return std::nullopt;
      }
    }
  }
  // Checked only after both sources are read, since either may supply it.
  if (c.databaseUrl.empty()) {
    error = "no database: set database_url in the config file or PITCHQUIZ_SERVICES_DATABASE_URL";
    return std::nullopt;
  }
  return c;
}

}  // namespace pqs
