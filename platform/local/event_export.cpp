#include "platform/local/event_export.h"

#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/local/event_columns.h"
#include "platform/local/iso_time.h"

namespace platform_local {
namespace {

using Json = nlohmann::ordered_json;

// Decimal digits with an optional minus, as std::to_string writes them, within 64 bits.
std::optional<std::int64_t> wholeNumber(const std::string& text) {
  const std::size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
  if (text.size() == start || text.size() - start > 18) return std::nullopt;
  std::int64_t v = 0;
  for (std::size_t i = start; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    v = v * 10 + (text[i] - '0');
  }
  return start ? -v : v;
}

// A finite decimal ("2.35", "0", "1e3"); no hex, inf or nan, no spaces.
std::optional<double> realNumber(const std::string& text) {
  if (text.empty() || text.size() > 40 || text.find_first_not_of("0123456789.eE+-") != std::string::npos) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// The parameter as a value of its column's type; nothing when its text is not of that type.
std::optional<Json> typed(ColumnType type, const std::string& text) {
  switch (type) {
    case ColumnType::integer:
      if (const auto v = wholeNumber(text)) return Json(*v);
      return std::nullopt;
    case ColumnType::real:
      if (const auto v = realNumber(text)) return Json(*v);
      return std::nullopt;
    case ColumnType::boolean:
      if (text == "true" || text == "false") return Json(text == "true");
      return std::nullopt;
    case ColumnType::text:
      return Json(text);
  }
  return std::nullopt;
}

Json textOrNull(const std::string* text) { return text ? Json(*text) : Json(); }

}  // namespace

bool exportLine(const ExportRow& row, std::string& line) {
  // The stored time, with or without its milliseconds, split into the seconds both warehouses
  // parse as a date and time ("2025-03-01 09:05:07") and the milliseconds beside them.
  std::string stored = row.time;
  if (stored.size() == 20 && stored.back() == 'Z') stored.insert(19, ".000");
  if (!parseIsoUtcMillis(stored)) return false;
  Json out;
  out["schema"] = 2;
  out["install"] = textOrNull(row.install);
  out["seq"] = row.seq;
  out["version"] = textOrNull(row.version);
  out["pack"] = textOrNull(row.pack);
  out["time"] = stored.substr(0, 10) + " " + stored.substr(11, 8);
  out["ms"] = std::atoi(stored.substr(20, 3).c_str());
  out["name"] = row.name;

  // Text to text, as the game writes them: any other value of a damaged row is left out, since a
  // deeply nested one would recurse as deep as it nests when copied or written.
  std::vector<std::pair<const EventColumn*, Json>> columns;
  Json other = Json::object();
  if (!row.params.empty()) {
    const auto params = nlohmann::json::parse(row.params, nullptr, false);
    if (params.is_object())
      for (const auto& [key, value] : params.items()) {
        if (!value.is_string()) continue;
        const std::string& text = value.get_ref<const std::string&>();
        const EventColumn* column = eventColumn(key);
        std::optional<Json> v = column ? typed(column->type, text) : std::nullopt;
        if (v) {
          columns.emplace_back(column, std::move(*v));
        } else {
          other[key] = text;
        }
      }
  }
  for (const EventColumn& c : kEventColumns)
    for (auto& [column, value] : columns)
      if (column == &c) out[std::string(c.name)] = std::move(value);
  if (!other.empty()) out["other"] = other.dump(-1, ' ', false, Json::error_handler_t::replace);
  line = out.dump(-1, ' ', false, Json::error_handler_t::replace);
  return true;
}

}  // namespace platform_local
