#pragma once
// The parameters the game's events carry, each with the type its column has in the export
// (schema 2): the game stores every parameter as text, and the export writes each known one as a
// JSON value of its type, so that a warehouse loads the lines with no cast.
#include <string_view>

namespace platform_local {

enum class ColumnType { integer, real, boolean, text };

struct EventColumn {
  std::string_view name;
  ColumnType type;
};

// In the order the export writes them, after the event's own fields (README: "The export").
inline constexpr EventColumn kEventColumns[] = {
    {"player", ColumnType::integer},   // the roster id of the player in the photo
    {"player_ref", ColumnType::text},  // the publisher's own id of that player, where the pack has one
    {"question", ColumnType::integer}, {"correct", ColumnType::boolean}, {"hints", ColumnType::integer},
    {"seconds", ColumnType::real},     {"shown_by", ColumnType::text},   {"how", ColumnType::text},
    {"format", ColumnType::text},      {"purpose", ColumnType::text},    {"data", ColumnType::text},
};

// The column of that name, or null for a parameter the schema has no column for (the export puts
// those in `other`).
inline const EventColumn* eventColumn(std::string_view name) {
  for (const EventColumn& c : kEventColumns)
    if (c.name == name) return &c;
  return nullptr;
}

}  // namespace platform_local
