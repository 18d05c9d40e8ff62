// A damaged services.db or analytics.db is kept aside as it was and a fresh file takes its place,
// so what later sessions keep is kept again: the file is not lost to every launch after it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <sstream>
#include <thread>

#include "local_fixture.h"
#include "platform/local/local_analytics.h"
#include "platform/local/local_game_services.h"
#include "platform/local/sqlite_db.h"
#include "tests/support/fakes.h"

namespace local_test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeAll(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// A real database with its second page overwritten: the header is right, the content is not.
void corruptPage(const fs::path& p) {
  {
    std::string error;
    auto db = platform_local::sql::Db::open(p.string(), false, error);
    ASSERT_TRUE(db.exec("CREATE TABLE t(x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
                        " INSERT INTO t SELECT randomblob(40) FROM n;",
                        error))
        << error;
  }
  std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(4096);
  f << std::string(4096, '\x5a');
}

struct Damage {
  const char* what;
  std::function<void(const fs::path&)> make;
  const char* why;  // what the log line says of it
};

const std::vector<Damage>& damages() {
  static const std::vector<Damage> d{
      {"bytes that are no database", [](const fs::path& p) { writeAll(p, std::string(4096, '\x5a')); },
       "not an SQLite database"},
      {"a few bytes", [](const fs::path& p) { writeAll(p, "hello"); }, "not an SQLite database"},
      // SQLite takes a file shorter than a page as empty and would write over it.
      {"a header cut short", [](const fs::path& p) { writeAll(p, std::string("SQLite format 3\0", 16) + std::string(40, '\1')); },
       "truncated header"},
      {"a damaged page", corruptPage, ""},
  };
  return d;
}

// Opens the provider on the file twice, each time keeping one thing; what both sessions kept.
using TwoSessions = std::function<std::vector<std::string>(const std::string& path)>;

void checkRepaired(const char* subsystem, const TwoSessions& run) {
  for (const Damage& d : damages()) {
    TempDir dir;
    const fs::path file = dir.path() / (std::string(subsystem) + ".db");
    d.make(file);
    // A companion beside bytes SQLite cannot read goes aside with them, never replayed into the
    // fresh file.
    const bool unreadable = *d.why != '\0';
    if (unreadable) writeAll(file.string() + "-wal", "stale");
    const std::string damagedBytes = readAll(file);
    testing_support::TraceRecorder trace;
    const std::vector<std::string> kept = run(file.string());
    EXPECT_EQ(kept.size(), 2u) << subsystem << ", " << d.what << ": both sessions kept theirs";

    const auto logs = trace.logs();
    ASSERT_EQ(logs.size(), 1u) << subsystem << ", " << d.what << ": said once, by the first session";
    EXPECT_THAT(logs[0], StartsWith(std::string(subsystem) + ": " + file.string() + " is damaged (" + d.why));
    EXPECT_THAT(logs[0], HasSubstr("), moved it to " + file.string() + ".damaged-"));
    std::vector<fs::path> aside;
    for (auto& e : fs::directory_iterator(dir.path()))
      if (e.path().filename().string().find(".damaged-") != std::string::npos) aside.push_back(e.path());
    ASSERT_EQ(aside.size(), unreadable ? 2u : 1u) << subsystem << ", " << d.what << ": the file and its -wal";
    std::sort(aside.begin(), aside.end());
    if (unreadable) {
      EXPECT_EQ(readAll(aside[0]), damagedBytes) << "kept aside as it was";
      EXPECT_EQ(readAll(aside[1]), "stale");
    }
  }
}

// A FIFO where the file or a companion belongs goes aside before SQLite reads it (a FIFO
// -journal held the start for ever), and what the file held is kept.
TEST(DamagedFiles, AFifoWhereTheFileOrACompanionBelongsIsMovedAside) {
  const char* schema = "CREATE TABLE IF NOT EXISTS t(x);";
  for (const char* companion : {"", "-wal", "-journal"}) {
    SCOPED_TRACE(companion);
    TempDir dir;
    const std::string path = dir.file("analytics.db");
    std::string error;
    if (*companion) {
      ASSERT_TRUE(platform_local::sql::Db::open(path, false, error).exec("CREATE TABLE t(x); INSERT INTO t VALUES(7);", error));
    }
    ASSERT_EQ(::mkfifo((path + companion).c_str(), 0600), 0);
    testing_support::TraceRecorder trace;
    auto done = std::make_shared<std::promise<int>>();
    std::thread([path, schema, done] {
      auto db = platform_local::sql::Db::openWithSchema(path, schema, "analytics", "events");
      platform_local::sql::Stmt count(db, "SELECT count(*) FROM t");
      done->set_value(count.next() ? static_cast<int>(count.integer(0)) : -1);
    }).detach();
    auto rows = done->get_future();
    ASSERT_EQ(rows.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the open hangs";
    EXPECT_EQ(rows.get(), *companion ? 1 : 0);
    ASSERT_EQ(trace.logs().size(), 1u);
    EXPECT_THAT(trace.logs()[0], StartsWith("analytics: " + path + companion + " is not a regular file; moved it to "));
  }
}

TEST(DamagedFiles, AnalyticsKeepsTheDamagedFileAsideAndStartsAFreshOne) {
  checkRepaired("analytics", [](const std::string& path) {
    core::ManualClock clock;
    platform_local::LocalAnalytics(path, clock).customEvent("eventOpenGame");
    platform_local::LocalAnalytics(path, clock).customEvent("eventWinGame");
    std::ostringstream out, err;
    EXPECT_TRUE(platform_local::exportEvents(path, out, err)) << err.str();
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  });
}

TEST(DamagedFiles, GameServicesKeepTheDamagedFileAsideAndStartAFreshOne) {
  checkRepaired("services", [](const std::string& path) {
    core::MainQueue queue;
    for (int points : {5, 9}) {
      platform_local::LocalGameServices s(path, queue, false);
      s.initialize({});
      s.activate();
      s.authenticate([](bool) {});
      queue.drain();
      s.reportScore(points, points == 5 ? "LB" : "OTHER", [](bool) {});
      queue.drain();
    }
    platform_local::LocalGameServices s(path, queue, false);
    std::vector<std::string> kept;
    for (const auto& b : s.bestScores()) kept.push_back(b.leaderboard + " " + std::to_string(b.score));
    return kept;
  });
}

}  // namespace
}  // namespace local_test
