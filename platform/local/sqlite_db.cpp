#include "platform/local/sqlite_db.h"

#include <sqlite3.h>

#include <filesystem>
#include <tuple>
#include <utility>

#include "core/trace.h"
#include "platform/sqlite/sqlite_file.h"

namespace platform_local::sql {
namespace file = platform_sqlite::file;
using file::isDamage;

Db::~Db() {
  if (db_) sqlite3_close_v2(db_);
}

Db::Db(Db&& other) noexcept : db_(std::exchange(other.db_, nullptr)), followed_(std::move(other.followed_)) {}

Db& Db::operator=(Db&& other) noexcept {
  if (this != &other) {
    if (db_) sqlite3_close_v2(db_);
    db_ = std::exchange(other.db_, nullptr);
    followed_ = std::move(other.followed_);
  }
  return *this;
}

Db Db::open(const std::string& path, bool readOnly, std::string& error) {
  sqlite3* db = nullptr;
  const int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (db) sqlite3_close_v2(db);
    return Db();
  }
  sqlite3_busy_timeout(db, 500);
  return Db(db);
}

Db Db::memory() {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    if (db) sqlite3_close_v2(db);
    return Db();
  }
  return Db(db);
}

namespace {

// The file with its pragmas and schema. `damaged` says whether what failed is the file's
// content (not its folder, its mode or the disk).
Db openChecked(const std::string& path, const char* schema, std::string& error, bool& damaged) {
  damaged = false;
  if (std::string problem = file::headerProblem(path); !problem.empty()) {
    damaged = true;
    error = problem;
    return Db();
  }
  Db db = Db::open(path, false, error);
  if (!db.isOpen()) return db;
  auto failed = [&](const std::string& why) {
    damaged = isDamage(sqlite3_errcode(db.handle()));
    error = why;
    return Db();
  };
  // A report or an event is one small transaction; in WAL each costs one sync instead of the
  // rollback journal's four. NORMAL keeps every commit across a crash of the game; a power cut
  // may lose the last few, which the services can afford and the progress store cannot (it
  // keeps FULL). Where the mode cannot change (a read-only folder) the file stays as it is.
  std::string ignored;
  if (!db.exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", ignored) && isDamage(sqlite3_errcode(db.handle())))
    return failed(ignored);
  {
    Stmt check(db, "PRAGMA quick_check");
    if (!check.ok()) return failed(db.lastError());
    const bool row = check.next();
    const std::string verdict = row ? check.text(0) : db.lastError();
    if (verdict != "ok") {
      damaged = !row ? isDamage(sqlite3_errcode(db.handle())) : true;
      error = row ? "quick_check: " + verdict.substr(0, 120) : verdict;
      return Db();
    }
  }
  if (!db.exec(schema, error)) return failed(error);
  return db;
}

}  // namespace

Db Db::openWithSchema(const std::string& path, const char* schema, const std::string& subsystem,
                      const std::string& kept) {
  // A FIFO, a socket or a device where the file or a companion belongs would hold SQLite's first
  // read of it for ever: it goes aside before SQLite opens anything.
  for (const char* companion : {"", "-wal", "-shm", "-journal"}) {
    namespace fs = std::filesystem;
    const std::string where = path + companion;
    std::error_code ec;
    const fs::file_status st = fs::status(where, ec);
    if (!fs::exists(st) || fs::is_regular_file(st) || fs::is_directory(st)) continue;
    const std::string target = file::asideName(where).string();
    fs::rename(where, target, ec);
    if (ec)
      core::logError(subsystem + ": " + where + " is not a regular file and cannot be moved aside (" + ec.message() + ")");
    else
      core::logWarning(subsystem + ": " + where + " is not a regular file; moved it to " + target);
  }
  std::string error;
  bool damaged = false;
  const auto judged = file::identity(path);
  Db db = openChecked(path, schema, error, damaged);
  // Damage is kept aside, as it is, and a fresh file takes its place: what the file held is
  // lost to the game either way, and every later launch would lose its own as well. (Another
  // copy of the game that moved it first leaves a fresh file there, which is opened.)
  if (!db.isOpen() && damaged) {
    const file::Moved moved = file::moveAside(path, judged);
    if (moved.kind == file::Moved::Kind::failed) {
      error += "; cannot move it aside: " + moved.error;
    } else {
      if (moved.kind == file::Moved::Kind::moved)
        core::logWarning(subsystem + ": " + path + " is damaged (" + error + "), moved it to " + moved.to.string() +
                         " and started a fresh one");
      db = openChecked(path, schema, error, damaged);
    }
  }
  if (!db.isOpen()) {
    core::logError(subsystem + ": cannot open " + path + " (" + error + "); " + kept + " are kept for this session only");
    db = memory();
    db.exec(schema, error);
    return db;
  }
  db.followed_ = std::make_unique<Followed>();
  db.followed_->path = path;
  db.followed_->subsystem = subsystem;
  db.followed_->kept = kept;
  db.followed_->schema = schema;
  if (const auto id = file::identity(path)) std::tie(db.followed_->device, db.followed_->inode) = *id;
  return db;
}

bool Db::followPath() {
  if (!db_ || !followed_ || followed_->inode == 0) return false;
  Followed& f = *followed_;
  // Another file in its place (a backup put back): not ours to write over; what is written goes
  // on into the file opened, which no later start finds, and that is said once.
  const file::Where now = file::whereNow(f.path, {f.device, f.inode});
  if (now == file::Where::replaced) {
    f.inode = 0;
    core::logError(f.subsystem + ": " + f.path + " was replaced by another file while the game ran; the " + f.kept +
                   " are kept for this session only");
    return false;
  }
  // Still there; or gone with its folder, even where something else now stands in the folder's
  // place (ENOTDIR).
  if (now != file::Where::removed) return false;
  f.inode = 0;  // whatever comes of it is said once
  const std::string gone = f.subsystem + ": " + f.path + " was removed while the game ran";
  const std::string sessionOnly = "; " + f.kept + " are kept for this session only";
  const std::filesystem::path folder = std::filesystem::path(f.path).parent_path();
  std::error_code ec;
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  if (ec) {
    core::logError(gone + "; cannot make " + folder.string() + " again (" + ec.message() + ")" + sessionOnly);
    return false;
  }
  // Everything the open connection still reads goes into the fresh file (the install id, the
  // results, the events so far), then that file is the one written.
  std::string error = file::copyInto(db_, f.path);
  bool damaged = false;
  Db fresh = error.empty() ? openChecked(f.path, f.schema, error, damaged) : Db();
  const auto id = file::identity(f.path);
  if (!fresh.isOpen() || !id) {
    core::logError(gone + "; cannot write it again there (" + (error.empty() ? "it went again" : error) + ")" +
                   sessionOnly);
    return false;
  }
  std::swap(db_, fresh.db_);  // the removed file closes with `fresh`
  std::tie(f.device, f.inode) = *id;
  core::logWarning(gone + "; made it again and copied the " + f.kept + " so far there");
  if (f.onFolderMadeAgain) f.onFolderMadeAgain();
  return true;
}

void Db::setOnFolderMadeAgain(std::function<void()> call) {
  if (followed_) followed_->onFolderMadeAgain = std::move(call);
}

bool Db::exec(const char* sql, std::string& error) {
  if (!db_) {
    error = "no database";
    return false;
  }
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    error = message ? message : lastError();
    sqlite3_free(message);
    return false;
  }
  return true;
}

std::string Db::lastError() const { return db_ ? sqlite3_errmsg(db_) : "no database"; }

Stmt::Stmt(const Db& db, const char* sql) {
  if (db.handle() && sqlite3_prepare_v2(db.handle(), sql, -1, &st_, nullptr) != SQLITE_OK) {
    sqlite3_finalize(st_);
    st_ = nullptr;
  }
}

Stmt::~Stmt() {
  if (st_) sqlite3_finalize(st_);
}

Stmt& Stmt::bind(int index, std::string_view text) {
  // SQLite reads a null pointer as NULL: an empty view must stay an empty text.
  if (st_) sqlite3_bind_text(st_, index, text.data() ? text.data() : "", static_cast<int>(text.size()), SQLITE_TRANSIENT);
  return *this;
}

Stmt& Stmt::bind(int index, std::int64_t value) {
  if (st_) sqlite3_bind_int64(st_, index, value);
  return *this;
}

Stmt& Stmt::bind(int index, double value) {
  if (st_) sqlite3_bind_double(st_, index, value);
  return *this;
}

Stmt& Stmt::bindNull(int index) {
  if (st_) sqlite3_bind_null(st_, index);
  return *this;
}

bool Stmt::next() {
  if (!st_) {
    done_ = false;
    return false;
  }
  const int rc = sqlite3_step(st_);
  done_ = rc == SQLITE_DONE;
  return rc == SQLITE_ROW;
}

bool Stmt::run() {
  while (next()) {
  }
  const bool ok = done_;
  reset();
  return ok;
}

void Stmt::reset() {
  if (!st_) return;
  sqlite3_reset(st_);
  sqlite3_clear_bindings(st_);
}

std::string Stmt::text(int column) const {
  const unsigned char* t = st_ ? sqlite3_column_text(st_, column) : nullptr;
  return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(st_, column)))
           : std::string();
}

std::int64_t Stmt::integer(int column) const { return st_ ? sqlite3_column_int64(st_, column) : 0; }

double Stmt::real(int column) const { return st_ ? sqlite3_column_double(st_, column) : 0.0; }

bool Stmt::isNull(int column) const { return !st_ || sqlite3_column_type(st_, column) == SQLITE_NULL; }

}  // namespace platform_local::sql
