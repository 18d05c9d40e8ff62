#include "platform/local/sqlite_db.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <tuple>
#include <utility>

#include "core/trace.h"

namespace platform_local::sql {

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

bool isDamage(int rc) {
  rc &= 0xff;
  return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

// Bytes that are plainly no database; SQLite would take a short file as empty and write over it.
std::string headerProblem(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size == 0) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return {};  // unreadable (its mode), not damaged: SQLite says why
  char head[16] = {};
  in.read(head, sizeof head);
  if (in.gcount() < static_cast<std::streamsize>(sizeof head) || std::memcmp(head, "SQLite format 3", 16) != 0)
    return "not an SQLite database";
  return {};
}

std::string timeStamp() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&t, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
  return buf;
}

// Which file a path names: device and inode; nothing when it names none (errno tells why).
std::optional<std::pair<std::uint64_t, std::uint64_t>> identity(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return std::pair<std::uint64_t, std::uint64_t>{st.st_dev, st.st_ino};
}

// The file and its companions renamed to "<file>.damaged-<time>"; the new name, or "" (with
// `error` set) when the file cannot be moved.
std::string moveAside(const std::string& path, std::string& error) {
  namespace fs = std::filesystem;
  const std::string base = path + ".damaged-" + timeStamp();
  std::string target = base;
  std::error_code ec;
  for (int n = 2; fs::exists(target, ec); ++n) target = base + "-" + std::to_string(n);
  for (const char* companion : {"-wal", "-shm", "-journal"}) {
    const std::string from = path + companion;
    if (!fs::exists(from, ec)) continue;
    fs::rename(from, target + companion, ec);
    if (ec) fs::remove(from, ec);
  }
  fs::rename(path, target, ec);
  if (ec) {
    error = ec.message();
    return {};
  }
  return target;
}

// The file with its pragmas and schema. `damaged` says whether what failed is the file's
// content (not its folder, its mode or the disk).
Db openChecked(const std::string& path, const char* schema, std::string& error, bool& damaged) {
  damaged = false;
  if (std::string problem = headerProblem(path); !problem.empty()) {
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
    const std::string target = where + ".damaged-" + timeStamp();
    fs::rename(where, target, ec);
    if (ec)
      core::logError(subsystem + ": " + where + " is not a regular file and cannot be moved aside (" + ec.message() + ")");
    else
      core::logWarning(subsystem + ": " + where + " is not a regular file; moved it to " + target);
  }
  std::string error;
  bool damaged = false;
  Db db = openChecked(path, schema, error, damaged);
  // Damage is kept aside, as it is, and a fresh file takes its place: what the file held is
  // lost to the game either way, and every later launch would lose its own as well.
  if (!db.isOpen() && damaged) {
    std::string why;
    const std::string target = moveAside(path, why);
    if (!target.empty()) {
      core::logWarning(subsystem + ": " + path + " is damaged (" + error + "), moved it to " + target +
                    " and started a fresh one");
      db = openChecked(path, schema, error, damaged);
    } else {
      error += "; cannot move it aside: " + why;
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
  if (const auto id = identity(path)) std::tie(db.followed_->device, db.followed_->inode) = *id;
  return db;
}

bool Db::followPath() {
  if (!db_ || !followed_ || followed_->inode == 0) return false;
  Followed& f = *followed_;
  // Another file in its place (a backup put back): not ours to write over; what is written goes
  // on into the file opened, which no later start finds, and that is said once.
  const auto now = identity(f.path);
  if (now && (now->first != f.device || now->second != f.inode)) {
    f.inode = 0;
    core::logError(f.subsystem + ": " + f.path + " was replaced by another file while the game ran; the " + f.kept +
                   " are kept for this session only");
    return false;
  }
  // Still there; or gone with its folder, even where something else now stands in the folder's
  // place (ENOTDIR).
  if (now || (errno != ENOENT && errno != ENOTDIR)) return false;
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
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(f.path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Db copy(raw);
  if (rc == SQLITE_OK) {
    if (sqlite3_backup* b = sqlite3_backup_init(raw, "main", db_, "main")) {
      rc = sqlite3_backup_step(b, -1);
      sqlite3_backup_finish(b);
      if (rc == SQLITE_DONE) rc = SQLITE_OK;
    } else {
      rc = sqlite3_errcode(raw);
    }
  }
  std::string error = rc == SQLITE_OK ? "" : raw ? copy.lastError() : sqlite3_errstr(rc);
  copy = Db();
  bool damaged = false;
  Db fresh = rc == SQLITE_OK ? openChecked(f.path, f.schema, error, damaged) : Db();
  const auto id = identity(f.path);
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
