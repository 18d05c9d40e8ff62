#pragma once
// One stored event as a line of the export (schema 2): flat, typed, and dated so that ClickHouse
// and DuckDB read it with no cast (README: "The export").
#include <cstdint>
#include <string>

namespace platform_local {

// A row of analytics.db's events, as exportEvents reads it.
struct ExportRow {
  const std::string* install = nullptr;  // null: the file has no install id
  std::int64_t seq = 0;                  // the row's id: rising, never reused
  const std::string* version = nullptr;  // null: stored before versions were kept
  const std::string* pack = nullptr;
  std::string time;    // as stored: "2025-03-01T09:05:07.250Z"
  std::string name;
  std::string params;  // JSON object of text, as stored; empty for none
};

// Writes the row's line (without its end) into `line`; false, with `line` untouched, when the
// row's time is not one the game writes.
bool exportLine(const ExportRow& row, std::string& line);

}  // namespace platform_local
