#include "platform/sqlite/sqlite_store.h"

#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "core/trace.h"

namespace platform_sqlite {
namespace fs = std::filesystem;

namespace {

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;

struct StmtFinalizer {
  void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error("store: " + what); }

bool isDamage(int rc) {
  rc &= 0xff;
  return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

// Resets a statement and drops its bindings when a call is done with it.
struct InUse {
  sqlite3_stmt* st;
  ~InUse() {
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
  }
};

// SQLite reads a null pointer as SQL NULL; an empty view must stay an empty text.
void bindText(sqlite3_stmt* st, int index, std::string_view text) {
  sqlite3_bind_text(st, index, text.data() ? text.data() : "", static_cast<int>(text.size()), SQLITE_STATIC);
}

// What is wrong with the file's first bytes, before SQLite gets to see them. An absent or empty
// file is fine: SQLite starts a new database in it.
std::string headerProblem(const fs::path& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec || size == 0) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return {};  // SQLite will say why
  char head[16] = {};
  in.read(head, sizeof head);
  if (in.gcount() < static_cast<std::streamsize>(sizeof head) || std::memcmp(head, "SQLite format 3", 16) != 0)
    return "not an SQLite database";
  if (size < 100) return "truncated header";
  return {};
}

// SQLite's integrity reports span lines; the log gets one, of a sensible length.
std::string oneLine(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == '\n' || c == '\r' || c == '\t' || c == ' ';
    if (!blank)
      out += c;
    else if (!out.empty() && out.back() != ' ')
      out += ' ';
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  if (out.size() > 160) out = out.substr(0, 157) + "...";
  return out;
}

// Runs one fixed statement; the first column of its first row, if any. rc gets the outcome.
std::string queryText(sqlite3* db, const char* sql, int& rc) {
  sqlite3_stmt* raw = nullptr;
  rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  StmtPtr st(raw);
  std::string out;
  if (rc != SQLITE_OK) return out;
  rc = sqlite3_step(raw);
  if (rc == SQLITE_ROW) {
    if (auto* t = sqlite3_column_text(raw, 0)) out = reinterpret_cast<const char*>(t);
    rc = SQLITE_OK;
  } else if (rc == SQLITE_DONE) {
    rc = SQLITE_OK;
  }
  return out;
}

enum class Table { ours, missing, other };

// Whether the kv table is there with the columns we use. Reads only.
Table inspectTable(sqlite3* db, const fs::path& path, std::string& damage) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA table_info(kv)", -1, &raw, nullptr);
  StmtPtr st(raw);
  std::vector<std::pair<std::string, int>> columns;  // name, place in the primary key
  while (rc == SQLITE_OK && (rc = sqlite3_step(raw)) == SQLITE_ROW) {
    auto* name = sqlite3_column_text(raw, 1);
    columns.emplace_back(name ? reinterpret_cast<const char*>(name) : "", sqlite3_column_int(raw, 5));
    rc = SQLITE_OK;
  }
  if (rc != SQLITE_DONE) {
    if (!isDamage(rc)) fail("cannot read " + path.string() + ": " + sqlite3_errmsg(db));
    damage = sqlite3_errmsg(db);
    return Table::other;
  }
  if (columns.empty()) return Table::missing;
  const std::vector<std::pair<std::string, int>> ours{{"key", 1}, {"ival", 0}, {"tval", 0}};
  if (columns == ours) return Table::ours;
  damage = "its kv table is not (key primary key, ival, tval)";
  return Table::other;
}

// Opens the file and checks it. Null with `damage` set when the file cannot serve as the store;
// throws when it cannot be opened at all.
DbPtr openChecked(const fs::path& path, const SqliteStore::Options& options, std::string& damage) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  DbPtr db(raw);
  if (rc != SQLITE_OK) {
    std::string msg = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    if (isDamage(rc)) {
      damage = msg;
      return nullptr;
    }
    fail("cannot open " + path.string() + ": " + msg);
  }
  sqlite3_busy_timeout(raw, options.busyTimeoutMs);

  std::string check = queryText(raw, "PRAGMA quick_check", rc);
  if (isDamage(rc)) {
    damage = sqlite3_errmsg(raw);
    return nullptr;
  }
  if (rc != SQLITE_OK) fail("cannot read " + path.string() + ": " + sqlite3_errmsg(raw));
  if (check != "ok") {
    damage = "quick_check: " + oneLine(check);
    return nullptr;
  }

  // Nothing is written before the file is known to be usable.
  const Table table = inspectTable(raw, path, damage);
  if (table == Table::other) return nullptr;

  std::string mode = queryText(raw, "PRAGMA journal_mode=WAL", rc);
  if (rc != SQLITE_OK || mode != "wal")
    core::logInfo("store: could not switch " + path.string() + " to the WAL journal: " +
                  (rc != SQLITE_OK ? std::string(sqlite3_errmsg(raw)) : "it stays in " + mode));
  queryText(raw, "PRAGMA synchronous=FULL", rc);

  if (table == Table::missing) {
    queryText(raw, "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, ival INTEGER, tval TEXT)", rc);
    if (rc != SQLITE_OK) {
      damage = std::string("no kv table, and it cannot be made: ") + sqlite3_errmsg(raw);
      return nullptr;
    }
  }
  return db;
}

std::string timeStamp() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&t, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
  return buf;
}

// Renames the file and its companions out of the way; the new name of the file.
fs::path moveAside(const fs::path& path) {
  const std::string base = path.string() + ".damaged-" + timeStamp();
  fs::path target = base;
  std::error_code ec;
  for (int n = 2; fs::exists(target, ec); ++n) target = base + "-" + std::to_string(n);
  fs::rename(path, target, ec);
  if (ec) fail("cannot move the damaged " + path.string() + " aside: " + ec.message());
  // A stale -wal or -journal next to the fresh file would be replayed into it.
  for (const char* companion : {"-wal", "-shm", "-journal"}) {
    const fs::path from = path.string() + companion;
    if (!fs::exists(from, ec)) continue;
    fs::rename(from, target.string() + companion, ec);
    if (ec) fs::remove(from, ec);
  }
  return target;
}

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::open(const fs::path& path, Options options) {
  std::error_code ec;
  if (path.has_parent_path()) {
    fs::create_directories(path.parent_path(), ec);
    if (ec) fail("cannot create the folder " + path.parent_path().string() + ": " + ec.message());
  }
  if (fs::is_directory(path, ec)) fail(path.string() + " is a folder, not a store file");

  std::string damage = headerProblem(path);
  DbPtr db;
  if (damage.empty()) db = openChecked(path, options, damage);
  if (!db) {
    const fs::path moved = moveAside(path);
    core::logInfo("store: " + path.string() + " is damaged (" + damage + "), moved it to " + moved.string() +
                  " and started a fresh store");
    db = openChecked(path, options, damage);
    if (!db) fail("cannot start a fresh store at " + path.string() + ": " + damage);
  }
  return std::unique_ptr<SqliteStore>(new SqliteStore(path, db.release()));
}

SqliteStore::SqliteStore(fs::path path, sqlite3* db) : path_(std::move(path)), db_(db) {
  auto prepare = [this](const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
      const std::string msg = sqlite3_errmsg(db_);
      release();
      fail("cannot prepare the store's statements for " + path_.string() + ": " + msg);
    }
    return st;
  };
  read_ = prepare("SELECT ival, tval FROM kv WHERE key = ?1");
  writeInt_ = prepare("INSERT OR REPLACE INTO kv(key, ival, tval) VALUES(?1, ?2, NULL)");
  writeText_ = prepare("INSERT OR REPLACE INTO kv(key, ival, tval) VALUES(?1, NULL, ?2)");
}

SqliteStore::~SqliteStore() { release(); }

void SqliteStore::release() {
  for (sqlite3_stmt* st : {read_, writeInt_, writeText_}) sqlite3_finalize(st);
  read_ = writeInt_ = writeText_ = nullptr;
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool SqliteStore::readRow(std::string_view key) {
  bindText(read_, 1, key);
  const int rc = sqlite3_step(read_);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) core::logInfo("store: could not read " + std::string(key) + ": " + sqlite3_errmsg(db_));
  return false;
}

int SqliteStore::getInt(std::string_view key, int defaultValue) {
  InUse use{read_};
  if (!readRow(key) || sqlite3_column_type(read_, 0) != SQLITE_INTEGER) return defaultValue;
  const sqlite3_int64 v = sqlite3_column_int64(read_, 0);
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return defaultValue;
  return static_cast<int>(v);
}

std::string SqliteStore::getText(std::string_view key, std::string_view defaultValue) {
  InUse use{read_};
  if (!readRow(key) || sqlite3_column_type(read_, 1) != SQLITE_TEXT) return std::string(defaultValue);
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(read_, 1));
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(read_, 1)));
}

bool SqliteStore::write(sqlite3_stmt* st, std::string_view key) {
  InUse use{st};
  if (sqlite3_step(st) == SQLITE_DONE) return true;
  core::logInfo("store: could not save " + std::string(key) + ": " + sqlite3_errmsg(db_));
  return false;
}

void SqliteStore::setInt(std::string_view key, int value) {
  bindText(writeInt_, 1, key);
  sqlite3_bind_int(writeInt_, 2, value);
  if (write(writeInt_, key)) core::trace("store", std::string(key) + "=" + std::to_string(value));
}

void SqliteStore::setText(std::string_view key, std::string_view value) {
  bindText(writeText_, 1, key);
  bindText(writeText_, 2, value);
  if (write(writeText_, key)) core::trace("store", std::string(key) + "=" + std::string(value));
}

}  // namespace platform_sqlite
