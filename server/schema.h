// The database's tables, made at start where missing, and the statements every connection prepares.
#pragma once
#include "server/db.h"

namespace pqs {

inline constexpr int kSchemaVersion = 1;

// Creates the tables of kSchemaVersion where the database has none (several copies starting at
// once take turns on an advisory lock). Throws DatabaseError on a database of a newer version.
void ensureSchema(Connection& c);
// Prepares the server's statements on a new connection.
void prepareStatements(Connection& c);

}  // namespace pqs
