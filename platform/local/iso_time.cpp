/*
 * Formats a system_clock time as ISO 8601 text in UTC, from a whole second and a remainder of 0 to
 * 999 milliseconds.
 */
#include "platform/local/iso_time.h"

#include <cstdio>
#include <ctime>

namespace platform_local {

std::string isoUtc(std::chrono::system_clock::time_point t, bool milliseconds) {
  using namespace std::chrono;
  const auto ms = time_point_cast<std::chrono::milliseconds>(t);
  auto secs = time_point_cast<seconds>(ms);
  // For -250 ms the cast gives second 0; stepping back to -1 leaves a remainder of 750, so the
  // text ends in "59.750Z" instead of a negative fraction.
  if (secs > ms) secs -= seconds(1);  // before 1970 the cast rounds towards zero
  const std::time_t whole = system_clock::to_time_t(secs);
  std::tm tm{};
  gmtime_r(&whole, &tm);
  char buf[40];
  const int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                              tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  std::string out(buf, static_cast<std::size_t>(n));
  if (milliseconds) {
    std::snprintf(buf, sizeof buf, ".%03d", static_cast<int>((ms - secs).count()));
    out += buf;
  }
  return out + "Z";
}

}  // namespace platform_local
