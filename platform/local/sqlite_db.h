#pragma once
// A thin wrapper over SQLite for the embedded providers: an owned connection and prepared
// statements that reset themselves after each use. Nothing here throws; callers look at the
// result codes and log.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace platform_local::sql {

class Db {
 public:
  Db() = default;
  ~Db();
  Db(Db&& other) noexcept;
  Db& operator=(Db&& other) noexcept;
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  // Opens the file (creating it unless readOnly). On failure the Db is closed and `error` says why.
  static Db open(const std::string& path, bool readOnly, std::string& error);
  // A database that lives only as long as this connection.
  static Db memory();
  // The file with `schema` applied. A file that is damaged (no SQLite database, or one that
  // fails its quick check) is renamed to "<path>.damaged-<time>" with its companions, logged,
  // and a fresh file takes its place. When even that fails, logs "<subsystem>: cannot open
  // <path> (<why>); <kept> are kept for this session only" and gives an in-memory database.
  static Db openWithSchema(const std::string& path, const char* schema, const std::string& subsystem,
                           const std::string& kept);

  // For a file openWithSchema opened: before a write, when the file is no longer at its path (its
  // folder was removed while the game ran), the folder is made again and everything this
  // connection still reads is copied into a fresh file there, which is this Db from then on; said
  // once ("<subsystem>: <path> was removed while the game ran; made it again and copied the <kept>
  // so far there"). True when the connection is a new one: statements prepared on the old one
  // must be prepared again. A path that names another file is not ours and is left alone. When
  // the fresh file cannot be made, that is said once and writes go on into the removed file, kept
  // for this session only.
  bool followPath();
  // Called once a folder was made again for this file (the app takes its lock there).
  void setOnFolderMadeAgain(std::function<void()> call);

  bool isOpen() const { return db_ != nullptr; }
  sqlite3* handle() const { return db_; }
  // Runs fixed SQL with no parameters (schema, pragmas). False with `error` set on failure.
  bool exec(const char* sql, std::string& error);
  std::string lastError() const;

 private:
  explicit Db(sqlite3* db) : db_(db) {}
  sqlite3* db_ = nullptr;
  // Where a file opened by openWithSchema lives, and which file it was (device, inode; 0 once
  // it is no longer followed).
  struct Followed {
    std::string path, subsystem, kept;
    const char* schema = nullptr;
    std::uint64_t device = 0, inode = 0;
    std::function<void()> onFolderMadeAgain;
  };
  std::unique_ptr<Followed> followed_;
};

// A prepared statement. Bind, then step(); the statement is reset (bindings cleared) by reset(),
// which every use ends with.
class Stmt {
 public:
  Stmt(const Db& db, const char* sql);
  ~Stmt();
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  bool ok() const { return st_ != nullptr; }
  Stmt& bind(int index, std::string_view text);
  Stmt& bind(int index, std::int64_t value);
  Stmt& bind(int index, double value);
  Stmt& bindNull(int index);
  // True while a row is there; done() tells whether the statement ran to its end without error.
  bool next();
  bool done() const { return done_; }
  // Steps a statement that returns no rows; true when it ran to its end.
  bool run();
  void reset();

  std::string text(int column) const;
  std::int64_t integer(int column) const;
  double real(int column) const;
  bool isNull(int column) const;

 private:
  sqlite3_stmt* st_ = nullptr;
  bool done_ = false;
};

}  // namespace platform_local::sql
