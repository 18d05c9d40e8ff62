// The guard every SQLite file of the data directory goes through: a damaged file is moved aside
// with its companions, but only while its path still names the file that was judged damaged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/sqlite/sqlite_file.h"
#include "tests/support/temp_dir.h"

namespace sqlite_file_test {
namespace {

namespace fs = std::filesystem;
namespace file = platform_sqlite::file;

std::string contentOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

TEST(SqliteFile, ADamagedFileMovesAsideWithItsCompanionsUnderANameOfItsOwn) {
  testing_support::TempDir dir;
  const fs::path db = dir.path() / "services.db";
  for (const char* round : {"first", "second"}) {
    put(db, round);
    put(db.string() + "-wal", std::string(round) + " wal");
    const file::Moved moved = file::moveAside(db, file::identity(db));
    ASSERT_EQ(moved.kind, file::Moved::Kind::moved) << moved.error;
    EXPECT_EQ(contentOf(moved.to), round);
    EXPECT_EQ(contentOf(moved.to.string() + "-wal"), std::string(round) + " wal");
    EXPECT_FALSE(fs::exists(db));
    EXPECT_FALSE(fs::exists(db.string() + "-wal"));
  }
  int aside = 0;
  for (const auto& e : fs::directory_iterator(dir.path())) aside += e.path().string().ends_with("-wal") ? 0 : 1;
  EXPECT_EQ(aside, 2) << "a second move in the same second takes a name of its own";
}

// Another copy of the game moved the damaged file first and made a fresh one in its place: what
// stands there now is a live file with live companions, and nothing of it is moved.
TEST(SqliteFile, AFileThatTookTheJudgedOnesPlaceIsLeftAlone) {
  testing_support::TempDir dir;
  const fs::path db = dir.path() / "analytics.db";
  put(db, "damaged");
  const auto judged = file::identity(db);
  put(dir.path() / "fresh", "fresh");
  fs::rename(dir.path() / "fresh", db);
  put(db.string() + "-wal", "fresh wal");

  EXPECT_EQ(file::moveAside(db, judged).kind, file::Moved::Kind::gone);
  EXPECT_EQ(contentOf(db), "fresh");
  EXPECT_EQ(contentOf(db.string() + "-wal"), "fresh wal");

  fs::remove(db);
  EXPECT_EQ(file::moveAside(db, judged).kind, file::Moved::Kind::gone) << "moved already";
}

TEST(SqliteFile, WhatThePathOfAnOpenedFileNamesNow) {
  testing_support::TempDir dir;
  const fs::path db = dir.path() / "progress.db";
  put(db, "opened");
  const auto opened = *file::identity(db);
  EXPECT_EQ(file::whereNow(db, opened), file::Where::same);
  put(dir.path() / "backup", "backup");
  fs::rename(dir.path() / "backup", db);
  EXPECT_EQ(file::whereNow(db, opened), file::Where::replaced);
  fs::remove(db);
  EXPECT_EQ(file::whereNow(db, opened), file::Where::removed);
  put(dir.path() / "in-the-folder's-place", "x");
  EXPECT_EQ(file::whereNow(dir.path() / "in-the-folder's-place" / "progress.db", opened), file::Where::removed)
      << "a file where the folder was";
}

}  // namespace
}  // namespace sqlite_file_test
