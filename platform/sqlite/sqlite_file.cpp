/*
 * Tells damaged database files from usable ones, by their first bytes or by an SQLite result code,
 * and gets them out of the way without deleting the main file. A caller takes a file's device and
 * inode when it judges it and hands that identity back later. The move and the check on an open
 * file's path then compare it with what the path names at that moment, so a file swapped in
 * between is noticed.
 */
#include "platform/sqlite/sqlite_file.h"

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

namespace platform_sqlite::file {
namespace fs = std::filesystem;

std::optional<Identity> identity(const fs::path& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return Identity{st.st_dev, st.st_ino};
}

bool isDamage(int rc) {
  // Extended codes keep the primary code in the low byte: 267 (SQLITE_CORRUPT_VTAB) becomes 11,
  // SQLITE_CORRUPT.
  rc &= 0xff;
  return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

std::string headerProblem(const fs::path& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec || size == 0) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return {};  // SQLite will say why
  char head[16] = {};
  in.read(head, sizeof head);
  // The 16 bytes compared are the 15 visible characters and the literal's closing NUL, which the
  // file format also has.
  if (in.gcount() < static_cast<std::streamsize>(sizeof head) || std::memcmp(head, "SQLite format 3", 16) != 0)
    return "not an SQLite database";
  if (size < 100) return "truncated header";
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

fs::path asideName(const fs::path& path) {
  const std::string base = path.string() + ".damaged-" + timeStamp();
  fs::path target = base;
  std::error_code ec;
  // symlink_status does not follow links, so a dangling symlink also counts as a taken name.
  for (int n = 2; fs::exists(fs::symlink_status(target, ec)); ++n) target = base + "-" + std::to_string(n);
  return target;
}

Moved moveAside(const fs::path& path, const std::optional<Identity>& judged) {
  if (!judged) return {Moved::Kind::gone, {}, {}};
  // O_NONBLOCK keeps the open from hanging if the path names a FIFO.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0 && errno == ENOENT) return {Moved::Kind::gone, {}, {}};  // moved already
  if (fd < 0) return {Moved::Kind::failed, {}, std::strerror(errno)};
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  ::flock(fd, LOCK_EX);
  struct stat held{};
  // The wait for the lock may have been long, so both the descriptor and the path are compared
  // again with the file judged.
  if (::fstat(fd, &held) != 0 || Identity{held.st_dev, held.st_ino} != *judged || identity(path) != judged)
    return {Moved::Kind::gone, {}, {}};

  const fs::path target = asideName(path);
  std::error_code ec;
  // A stale -wal or -journal next to the fresh file would be replayed into it. They go first:
  // while the damaged file still has the name, no other copy has made companions of a fresh
  // file under these names; once it is gone, one may.
  for (const char* companion : {"-wal", "-shm", "-journal"}) {
    const fs::path from = path.string() + companion;
    if (!fs::exists(fs::symlink_status(from, ec))) continue;
    // The companion keeps its suffix after the new name, so the set still belongs together.
    fs::rename(from, target.string() + companion, ec);
    if (ec) fs::remove(from, ec);
  }
  fs::rename(path, target, ec);
  if (ec) return {Moved::Kind::failed, {}, ec.message()};
  return {Moved::Kind::moved, target, {}};
}

Where whereNow(const fs::path& path, const Identity& opened) {
  if (const auto now = identity(path)) return *now == opened ? Where::same : Where::replaced;
  // Relies on errno as stat left it in identity(); no other call may come between.
  return errno == ENOENT || errno == ENOTDIR ? Where::removed : Where::unknown;
}

std::string copyInto(sqlite3* from, const fs::path& path) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) {
    if (sqlite3_backup* b = sqlite3_backup_init(raw, "main", from, "main")) {
      // -1 copies all pages in one step, and success is then SQLITE_DONE, not SQLITE_OK.
      rc = sqlite3_backup_step(b, -1);
      sqlite3_backup_finish(b);
      if (rc == SQLITE_DONE) rc = SQLITE_OK;
    } else {
      rc = sqlite3_errcode(raw);
    }
  }
  std::string why;
  // Read before the close, which ends the handle; raw is null when SQLite could not allocate one.
  if (rc != SQLITE_OK) why = raw ? errorText(raw) : sqlite3_errstr(rc);
  // An empty text would tell the caller that the copy succeeded.
  if (rc != SQLITE_OK && why.empty()) why = sqlite3_errstr(rc);
  sqlite3_close_v2(raw);
  return why;
}

std::string errorText(sqlite3* db) {
  std::string text = sqlite3_errmsg(db);
  const int rc = sqlite3_extended_errcode(db) & 0xff;
  if (const int err = sqlite3_system_errno(db); err != 0 && (rc == SQLITE_IOERR || rc == SQLITE_FULL || rc == SQLITE_CANTOPEN))
    text += std::string(" (") + std::strerror(err) + ")";
  return text;
}

}  // namespace platform_sqlite::file
