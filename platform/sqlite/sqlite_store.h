#pragma once
// The progress store on disk: one SQLite file, one row per key.
//
//   auto store = platform_sqlite::SqliteStore::open(dataDir / platform_sqlite::kStoreFileName);
//
// A key holds the value written last, an integer or a text; reading the other kind gives the
// default. Every write is its own durable transaction (WAL journal, synchronous=FULL), so save()
// has nothing left to do. A file that is not a usable progress database is renamed to
// "<file>.damaged-<YYYYMMDD-HHMMSS>" (its -wal, -shm and -journal companions follow it) and a
// fresh store is started in its place; a file another copy of the game is making at the same
// moment is waited for, never taken for damage. A file or folder that cannot be written is read
// as it is: one log line says that progress will not be saved. A write that fails is logged and
// the game goes on. A store whose folder is removed while the game runs makes it again and goes
// on saving there; one replaced by another file while the game runs says once that progress
// will not be saved.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform_sqlite {

inline constexpr const char* kStoreFileName = "progress.db";

class SqliteStore final : public core::Store {
 public:
  struct Options {
    // How long a read or write waits for another process's lock before it gives up.
    int busyTimeoutMs = 500;
  };

  // Opens or creates the store, creating missing parent folders. Throws std::runtime_error when
  // the folder cannot be created or the file cannot be opened at all (not even afresh).
  static std::unique_ptr<SqliteStore> open(const std::filesystem::path& path, Options options);
  static std::unique_ptr<SqliteStore> open(const std::filesystem::path& path) { return open(path, Options{}); }
  // Reads the store without ever writing it (what open() falls back to when the file or its
  // folder cannot be written); `why` goes into the log line. A missing file reads as empty.
  static std::unique_ptr<SqliteStore> openReadOnly(const std::filesystem::path& path, Options options,
                                                   const std::string& why);

  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  int getInt(std::string_view key, int defaultValue) override;
  void setInt(std::string_view key, int value) override;
  std::string getText(std::string_view key, std::string_view defaultValue) override;
  void setText(std::string_view key, std::string_view value) override;
  // Each write is committed and synced before it returns: nothing is left to do here.
  void save() override {}

  const std::filesystem::path& path() const { return path_; }
  // Called once the folder was made again after it was removed (the app takes its lock there).
  void setOnFolderMadeAgain(std::function<void()> call) { onFolderMadeAgain_ = std::move(call); }
  // True when writes cannot reach the file (they fail and are logged).
  bool readOnly() const { return readOnly_; }

  // What is stored under a key, told apart from a value that cannot be read as either kind.
  struct Lookup {
    enum class Kind { absent, integer, text, unreadable };
    Kind kind;
    std::string text;  // the value, or why it cannot be read
  };
  Lookup lookup(std::string_view key);

 private:
  SqliteStore(std::filesystem::path path, sqlite3* db);
  void release();
  // Before a write: when the file is no longer at its path (its folder was removed while the
  // game ran), the folder is made again and everything this connection still reads is copied
  // into a fresh file there, said once in the log; writes go on there.
  void followPath();
  // Steps a bound write statement; logs a failure. True when the write is committed.
  bool write(sqlite3_stmt* stmt, std::string_view key);
  // Steps the bound read statement; false when the key is absent or the read failed (logged).
  bool readRow(std::string_view key);

  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* read_ = nullptr;
  sqlite3_stmt* writeInt_ = nullptr;
  sqlite3_stmt* writeText_ = nullptr;
  bool readOnly_ = false;
  // Which file the path named when it was opened (device, inode).
  std::uint64_t device_ = 0, inode_ = 0;
  std::function<void()> onFolderMadeAgain_;
};

}  // namespace platform_sqlite
