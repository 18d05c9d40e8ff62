#pragma once
// The SQLite files of the data directory (progress.db, services.db, analytics.db) as files: bytes
// that are plainly no database, a damaged file moved aside with its companions, and a path whose
// file was removed or replaced while the game ran. The progress store and the local services both
// keep their files through these, so all three are guarded alike.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

struct sqlite3;

namespace platform_sqlite::file {

// Which file a path names: device and inode.
using Identity = std::pair<std::uint64_t, std::uint64_t>;
// Nothing when the path names no file; errno then says why.
std::optional<Identity> identity(const std::filesystem::path& path);

// SQLite's own verdict that what it read is no database.
bool isDamage(int rc);

// What is wrong with the file's first bytes, before SQLite gets to see them (it would take a file
// shorter than a page as empty and write over it). An absent or empty file is fine: SQLite starts
// a new database in it; one that cannot be opened (its mode) is not damaged either.
std::string headerProblem(const std::filesystem::path& path);

// The local time as it goes into the name of a file moved aside: 20270102-134501.
std::string timeStamp();
// "<path>.damaged-<time>", with "-2", "-3"... after it while that name is taken.
std::filesystem::path asideName(const std::filesystem::path& path);

// Renames the damaged file (the one `judged` names) and its companions (-wal, -shm, -journal)
// aside. The rename happens under an exclusive flock on the damaged file, and only while the path
// still names the file judged: of two copies of the game that both found it damaged only one
// moves anything, and a fresh file another copy made in its place meanwhile is left alone.
struct Moved {
  enum class Kind {
    moved,   // `to` is its new name
    gone,    // the path names another file now, or none: nothing was moved
    failed,  // `error` says why
  } kind;
  std::filesystem::path to;
  std::string error;
};
Moved moveAside(const std::filesystem::path& path, const std::optional<Identity>& judged);

// What the path of a file the game opened names now.
enum class Where {
  same,      // the file opened
  replaced,  // another file (a backup put back): not ours to write over
  removed,   // nothing: the file went, maybe with its folder (even where something else now stands in the folder's place)
  unknown,   // the path cannot be looked at
};
Where whereNow(const std::filesystem::path& path, const Identity& opened);

// Copies everything `from` reads into the file at `path` (SQLite's online backup): "" once done,
// else why not.
std::string copyInto(sqlite3* from, const std::filesystem::path& path);

// SQLite's words for the connection's last failure, with the system's where a system call failed.
std::string errorText(sqlite3* db);

}  // namespace platform_sqlite::file
