#include "platform/sqlite/sqlite_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "core/trace.h"
#include "platform/sqlite/sqlite_file.h"

namespace platform_sqlite {
namespace fs = std::filesystem;
using file::errorText;
using file::headerProblem;
using file::identity;
using file::isDamage;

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

// Whether the kv table is there with the columns we use. Reads only. rc gets SQLite's outcome
// when the read itself fails.
Table inspectTable(sqlite3* db, int& rc, std::string& damage) {
  sqlite3_stmt* raw = nullptr;
  rc = sqlite3_prepare_v2(db, "PRAGMA table_info(kv)", -1, &raw, nullptr);
  StmtPtr st(raw);
  std::vector<std::pair<std::string, int>> columns;  // name, place in the primary key
  while (rc == SQLITE_OK && (rc = sqlite3_step(raw)) == SQLITE_ROW) {
    auto* name = sqlite3_column_text(raw, 1);
    columns.emplace_back(name ? reinterpret_cast<const char*>(name) : "", sqlite3_column_int(raw, 5));
    rc = SQLITE_OK;
  }
  if (rc != SQLITE_DONE) return Table::other;
  rc = SQLITE_OK;
  if (columns.empty()) return Table::missing;
  const std::vector<std::pair<std::string, int>> ours{{"key", 1}, {"ival", 0}, {"tval", 0}};
  if (columns == ours) return Table::ours;
  damage = "its kv table is not (key primary key, ival, tval)";
  return Table::other;
}

// How the file is opened: to write, to read, or to read a file whose folder cannot even take
// the WAL's shared-memory file (it is then taken as unchanging while we read it).
enum class Access { readWrite, readOnly, immutable };

enum class Verdict {
  usable,      // db is open and checked
  noTable,     // read-only, and the file has no kv table yet
  damaged,     // SQLite read the file and says it is not a database, or it is not ours
  busy,        // another connection holds a lock; worth trying again
  unwritable,  // the file or its folder cannot be written
};

struct Checked {
  DbPtr db;
  Verdict verdict = Verdict::usable;
  std::string why;
};

bool isBusy(int rc) {
  rc &= 0xff;
  return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

// A full disk, a file-size limit (EFBIG) or a companion that cannot be made count as a store
// that cannot be written: what is stored can still be read and played.
bool isUnwritable(int rc) {
  rc &= 0xff;
  return rc == SQLITE_READONLY || rc == SQLITE_CANTOPEN || rc == SQLITE_PERM || rc == SQLITE_FULL || rc == SQLITE_IOERR;
}

std::string immutableUri(const fs::path& path) {
  std::string uri = "file:";
  for (unsigned char c : fs::absolute(path).string()) {
    if (c == '%' || c == '?' || c == '#' || c < 0x20) {
      static const char* hex = "0123456789ABCDEF";
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    } else {
      uri += static_cast<char>(c);
    }
  }
  return uri + "?immutable=1";
}

// Opens the file and checks it while holding a lock, so that another copy of the game making
// the same store at the same moment is never mistaken for damage: only SQLite's own verdict on a
// real read (or bytes SQLite would overwrite as an empty file) counts as damage.
Checked openChecked(const fs::path& path, const SqliteStore::Options& options, Access access) {
  Checked out;
  const bool writing = access == Access::readWrite;
  auto outcome = [&](int rc, const std::string& msg) -> Checked {
    out.why = msg;
    if (isDamage(rc))
      out.verdict = Verdict::damaged;
    else if (isBusy(rc))
      out.verdict = Verdict::busy;
    else if (isUnwritable(rc) && access != Access::immutable)
      out.verdict = Verdict::unwritable;
    else
      fail("cannot read " + path.string() + ": " + msg);
    out.db.reset();
    return std::move(out);
  };

  int flags = writing ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
  std::string name = path.string();
  if (access == Access::immutable) {
    flags |= SQLITE_OPEN_URI;
    name = immutableUri(path);
  }
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
  out.db.reset(raw);
  if (rc != SQLITE_OK) return outcome(rc, raw ? errorText(raw) : sqlite3_errstr(rc));
  sqlite3_busy_timeout(raw, options.busyTimeoutMs);
  // SQLite quietly opens a file it may not write for reading only.
  if (writing && sqlite3_db_readonly(raw, "main") == 1) return outcome(SQLITE_READONLY, "the file is read-only");

  // Writing, the reserved lock keeps every other writer out until the table is there.
  queryText(raw, writing ? "BEGIN IMMEDIATE" : "BEGIN", rc);
  if (rc != SQLITE_OK) return outcome(rc, errorText(raw));
  const std::string pages = queryText(raw, "PRAGMA page_count", rc);
  if (rc != SQLITE_OK) return outcome(rc, errorText(raw));
  if (pages == "0") {
    // SQLite takes a file shorter than a page as empty and would write over it.
    if (std::string problem = headerProblem(path); !problem.empty()) {
      out.verdict = Verdict::damaged;
      out.why = problem;
      out.db.reset();
      return out;
    }
  }

  const std::string check = queryText(raw, "PRAGMA quick_check", rc);
  if (rc != SQLITE_OK) return outcome(rc, errorText(raw));
  if (check != "ok") {
    out.verdict = Verdict::damaged;
    out.why = "quick_check: " + oneLine(check);
    out.db.reset();
    return out;
  }

  std::string damage;
  const Table table = inspectTable(raw, rc, damage);
  if (rc != SQLITE_OK) return outcome(rc, errorText(raw));
  if (table == Table::other) {
    out.verdict = Verdict::damaged;
    out.why = damage;
    out.db.reset();
    return out;
  }
  if (table == Table::missing) {
    if (!writing) {
      out.verdict = Verdict::noTable;
      out.db.reset();
      return out;
    }
    queryText(raw, "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, ival INTEGER, tval TEXT)", rc);
    if (rc != SQLITE_OK) return outcome(rc, errorText(raw));
  }
  queryText(raw, writing ? "COMMIT" : "ROLLBACK", rc);
  if (rc != SQLITE_OK) return outcome(rc, errorText(raw));

  if (writing) {
    // The switch needs the file to itself; SQLite does not wait for that, the caller does.
    const std::string mode = queryText(raw, "PRAGMA journal_mode=WAL", rc);
    if (isBusy(rc)) return outcome(rc, errorText(raw));
    if (rc != SQLITE_OK || mode != "wal")
      core::logWarning("store: could not switch " + path.string() + " to the WAL journal: " +
                    (rc != SQLITE_OK ? std::string(errorText(raw)) : "it stays in " + mode));
    queryText(raw, "PRAGMA synchronous=FULL", rc);
  }
  return out;
}

// An empty store that refuses every write, for a data folder where not even a store can be read.
DbPtr emptyReadOnlyStore() {
  sqlite3* raw = nullptr;
  sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  DbPtr db(raw);
  int rc = SQLITE_OK;
  queryText(raw, "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, ival INTEGER, tval TEXT)", rc);
  queryText(raw, "PRAGMA query_only=1", rc);
  return db;
}

// Why the store cannot be written, in the system's words where it has them. The check writes
// for real: permission bits say nothing of a read-only mount, and nothing at all to root.
std::string whyUnwritable(const fs::path& path, const std::string& sqliteWhy) {
  if (const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC); fd >= 0) {
    ::close(fd);
  } else if (errno != ENOENT) {
    return std::strerror(errno);
  }
  const fs::path probe = path.parent_path() / (".write-test-" + std::to_string(::getpid()));
  if (const int fd = ::open(probe.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600); fd >= 0) {
    ::close(fd);
    ::unlink(probe.c_str());
    return sqliteWhy;
  }
  return "its folder: " + std::string(std::strerror(errno));
}

// Copies of the game that start together may hold each other's locks for a moment.
constexpr auto kBusyPatience = std::chrono::seconds(5);

template <class Attempt>
Checked patiently(const fs::path& path, Attempt attempt) {
  const auto giveUp = std::chrono::steady_clock::now() + kBusyPatience;
  for (int round = 0;; ++round) {
    Checked c = attempt();
    if (c.verdict != Verdict::busy) return c;
    if (std::chrono::steady_clock::now() > giveUp)
      fail(path.string() + " is kept locked by another program: " + c.why);
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + 5 * std::min(round, 10)));
  }
}

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::open(const fs::path& path, Options options) {
  std::error_code ec;
  if (path.has_parent_path()) {
    fs::create_directories(path.parent_path(), ec);
    if (ec) fail("cannot create the folder " + path.parent_path().string() + ": " + ec.message());
  }
  // A folder (or a FIFO, a socket, a device) where the file or one of its companions belongs
  // holds no progress and would refuse every save, or hang the first read: it goes aside like a
  // damaged file.
  for (const char* companion : {"", "-wal", "-shm", "-journal"}) {
    const fs::path where = path.string() + companion;
    const fs::file_status st = fs::status(where, ec);
    if (!fs::exists(st) || fs::is_regular_file(st)) continue;
    const char* kind = fs::is_directory(st) ? " is a folder"
                       : fs::is_fifo(st)    ? " is a FIFO"
                       : fs::is_socket(st)  ? " is a socket"
                                            : " is a device";
    const std::string what =
        where.string() + kind + (*companion ? ", not the store's companion file" : ", not a store file");
    const fs::path target = file::asideName(where);
    fs::rename(where, target, ec);
    if (ec) {
      // Nothing can be read from it, nor written: the game plays from nothing and says so.
      core::logError("store: " + what + " and cannot be moved aside (" + ec.message() + "); progress will not be saved");
      auto store = std::unique_ptr<SqliteStore>(new SqliteStore(path, emptyReadOnlyStore().release()));
      store->readOnly_ = true;
      return store;
    }
    core::logWarning("store: " + what + "; moved it to " + target.string());
  }

  bool movedOnce = false;
  // A few rounds at most: each either opens the store, or finds it moved aside by us or by
  // another copy of the game.
  for (int round = 0;; ++round) {
    if (round == 8) fail("cannot settle on a store at " + path.string() + ": it keeps changing");
    // Bytes that are plainly no database are judged before SQLite touches the file and its
    // companions, so they are moved aside exactly as they were. A file another copy is making
    // has its header from its first write on; the second look is there all the same.
    const auto judged = identity(path);
    std::string problem = headerProblem(path);
    if (!problem.empty()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      problem = headerProblem(path);
    }
    Checked c;
    if (!problem.empty()) {
      c.verdict = Verdict::damaged;
      c.why = problem;
    } else {
      c = patiently(path, [&] { return openChecked(path, options, Access::readWrite); });
    }
    if (c.verdict == Verdict::usable) return std::unique_ptr<SqliteStore>(new SqliteStore(path, c.db.release()));
    if (c.verdict == Verdict::unwritable) return openReadOnly(path, options, whyUnwritable(path, c.why));
    // Damaged.
    if (movedOnce) fail("cannot start a fresh store at " + path.string() + ": " + c.why);
    const file::Moved moved = file::moveAside(path, judged);
    if (moved.kind == file::Moved::Kind::failed)
      fail("cannot move the damaged " + path.string() + " aside: " + moved.error);
    if (moved.kind == file::Moved::Kind::moved) {
      movedOnce = true;
      core::logWarning("store: " + path.string() + " is damaged (" + c.why + "), moved it to " + moved.to.string() +
                    " and started a fresh store");
    }
  }
}

std::unique_ptr<SqliteStore> SqliteStore::openReadOnly(const fs::path& path, Options options, const std::string& why) {
  const std::string notSaved = "; progress will not be saved";
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    core::logError("store: cannot create " + path.string() + " (" + why + ")" + notSaved);
    return std::unique_ptr<SqliteStore>(new SqliteStore(path, emptyReadOnlyStore().release()));
  }
  Checked c = patiently(path, [&] { return openChecked(path, options, Access::readOnly); });
  // A WAL file is read through shared memory next to it; a folder that cannot take that file
  // can still be read with the file taken as unchanging.
  if (c.verdict == Verdict::unwritable)
    c = patiently(path, [&] { return openChecked(path, options, Access::immutable); });
  if (c.verdict == Verdict::damaged)
    fail(path.string() + " is damaged (" + c.why + ") and cannot be moved aside: " + why);
  core::logError("store: " + path.string() + " cannot be written (" + why + ")" + notSaved);
  DbPtr db = c.verdict == Verdict::noTable ? emptyReadOnlyStore() : std::move(c.db);
  auto store = std::unique_ptr<SqliteStore>(new SqliteStore(path, db.release()));
  store->readOnly_ = true;
  return store;
}

SqliteStore::SqliteStore(fs::path path, sqlite3* db) : path_(std::move(path)), db_(db) {
  if (const auto id = identity(path_)) {
    device_ = id->first;
    inode_ = id->second;
  }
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
  if (rc != SQLITE_DONE) core::logError("store: could not read " + std::string(key) + ": " + sqlite3_errmsg(db_));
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

SqliteStore::Lookup SqliteStore::lookup(std::string_view key) {
  InUse use{read_};
  bindText(read_, 1, key);
  const int rc = sqlite3_step(read_);
  if (rc == SQLITE_DONE) return {Lookup::Kind::absent, {}};
  if (rc != SQLITE_ROW) return {Lookup::Kind::unreadable, sqlite3_errmsg(db_)};
  const int ival = sqlite3_column_type(read_, 0), tval = sqlite3_column_type(read_, 1);
  if (tval == SQLITE_TEXT && ival == SQLITE_NULL) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(read_, 1));
    return {Lookup::Kind::text, std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(read_, 1)))};
  }
  if (ival == SQLITE_INTEGER && tval == SQLITE_NULL) {
    const sqlite3_int64 v = sqlite3_column_int64(read_, 0);
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
      return {Lookup::Kind::unreadable, "the integer " + std::to_string(v) + " is out of range"};
    return {Lookup::Kind::integer, std::to_string(v)};
  }
  static const char* const kinds[] = {"", "an integer", "a real number", "a text", "a blob", "nothing"};
  return {Lookup::Kind::unreadable, std::string("the row holds ") + kinds[ival] + " and " + kinds[tval]};
}

void SqliteStore::followPath() {
  if (readOnly_ || inode_ == 0) return;
  const file::Where now = file::whereNow(path_, {device_, inode_});
  // Replaced by another file (a backup put back, a sync tool): not ours to write over, and what
  // is written goes on into the file opened, which no later start finds. Said once, as a save
  // that fails would be: the trace of saves alone would claim otherwise.
  if (now == file::Where::replaced) {
    core::logError("store: " + path_.string() +
                   " was replaced by another file while the game ran; progress will not be saved (the game "
                   "plays on from the file it opened; the next start plays the new one)");
    inode_ = 0;
    return;
  }
  // Still there; or gone with its folder, even where something else now stands in the folder's
  // place (ENOTDIR).
  if (now != file::Where::removed) return;
  const fs::path folder = path_.parent_path();
  std::error_code ec;
  if (!folder.empty()) fs::create_directories(folder, ec);
  const std::string gone = "store: " + path_.string() + " was removed while the game ran";
  if (ec) {
    core::logError(gone + "; cannot make " + folder.string() + " again (" + ec.message() + "); progress will not be saved");
    inode_ = 0;
    return;
  }
  // Everything the open connection still reads goes into the fresh file, then that file is the
  // store.
  std::string why = file::copyInto(db_, path_);
  std::unique_ptr<SqliteStore> fresh;
  if (why.empty()) {
    try {
      fresh = open(path_);
    } catch (const std::exception& e) {
      why = e.what();
    }
    if (fresh && fresh->readOnly_) why = "it cannot be written";
  }
  if (!fresh || fresh->readOnly_) {
    core::logError(gone + "; cannot save it again there (" + why + "); progress will not be saved");
    inode_ = 0;
    return;
  }
  std::swap(db_, fresh->db_);
  std::swap(read_, fresh->read_);
  std::swap(writeInt_, fresh->writeInt_);
  std::swap(writeText_, fresh->writeText_);
  device_ = fresh->device_;
  inode_ = fresh->inode_;
  core::logWarning(gone + "; made it again and saved the whole progress there");
  if (onFolderMadeAgain_) onFolderMadeAgain_();
}

bool SqliteStore::write(sqlite3_stmt* st, std::string_view key) {
  InUse use{st};
  if (sqlite3_step(st) == SQLITE_DONE) return true;
  core::logError("store: could not save " + std::string(key) + ": " + errorText(db_));
  return false;
}

void SqliteStore::setInt(std::string_view key, int value) {
  followPath();
  bindText(writeInt_, 1, key);
  sqlite3_bind_int(writeInt_, 2, value);
  if (write(writeInt_, key)) core::trace("store", std::string(key) + "=" + std::to_string(value));
}

void SqliteStore::setText(std::string_view key, std::string_view value) {
  followPath();
  bindText(writeText_, 1, key);
  bindText(writeText_, 2, value);
  if (write(writeText_, key)) core::trace("store", std::string(key) + "=" + std::string(value));
}

}  // namespace platform_sqlite
