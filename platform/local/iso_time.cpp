/*
 * Writes a clock time as ISO 8601 text in UTC and reads the millisecond form back into a count
 * since 1970. Both directions share one fixed layout, so for years of four digits a text written
 * with milliseconds parses back to the same millisecond.
 */
#include "platform/local/iso_time.h"

#include <cstdio>
#include <ctime>

namespace platform_local {

std::string isoUtc(std::chrono::system_clock::time_point t, bool milliseconds) {
  using namespace std::chrono;
  // Cutting to milliseconds first keeps the fraction within 0 to 999 once the seconds are floored.
  // For 1.5 s before 1970, ms is -1500, the cast gives -1, the step below makes it -2, and the
  // text ends in 58.500Z.
  const auto ms = time_point_cast<std::chrono::milliseconds>(t);
  auto secs = time_point_cast<seconds>(ms);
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

namespace platform_local {

std::optional<std::int64_t> parseIsoUtcMillis(std::string_view text) {
  // YYYY-MM-DDThh:mm:ss.fffZ, every digit where isoUtc puts one.
  constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:dd.dddZ";
  if (text.size() != kShape.size()) return std::nullopt;
  // This check comes before any arithmetic, so number() below meets digits only.
  for (std::size_t i = 0; i < kShape.size(); ++i)
    if (kShape[i] == 'd' ? text[i] < '0' || text[i] > '9' : text[i] != kShape[i]) return std::nullopt;
  auto number = [&](std::size_t at, std::size_t digits) {
    int v = 0;
    for (std::size_t i = at; i < at + digits; ++i) v = v * 10 + (text[i] - '0');
    return v;
  };
  using namespace std::chrono;
  const year_month_day day{year{number(0, 4)}, month{static_cast<unsigned>(number(5, 2))},
                           std::chrono::day{static_cast<unsigned>(number(8, 2))}};
  const int h = number(11, 2), m = number(14, 2), s = number(17, 2);
  // A well-shaped text can still name no real time: 2025-02-30 fails ok(), and a second of 60 is
  // refused.
  if (!day.ok() || h > 23 || m > 59 || s > 59) return std::nullopt;
  const auto at = sys_days{day} + hours(h) + minutes(m) + seconds(s) + milliseconds(number(20, 3));
  return duration_cast<milliseconds>(at.time_since_epoch()).count();
}

}  // namespace platform_local
