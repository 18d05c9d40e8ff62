// The embedded analytics sink: events kept in SQLite with their time and parameters, traced,
// exported as JSON lines, and a storage that cannot be had.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <thread>

#include "local_fixture.h"
#include "platform/local/local_analytics.h"
#include "platform/local/sqlite_db.h"
#include "tests/support/fakes.h"

namespace local_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using platform_local::LocalAnalytics;

const auto kStart = std::chrono::sys_days{std::chrono::year{2025} / 3 / 1} + std::chrono::hours(9);

class AnalyticsTest : public ::testing::Test {
 protected:
  std::unique_ptr<LocalAnalytics> open(const std::string& path, platform_local::EventContext context = {"1.3", "00ff"}) {
    auto a = std::make_unique<LocalAnalytics>(path, clock_, kStart);
    a->setContext(std::move(context));
    return a;
  }
  std::vector<std::string> exported(const std::string& path, bool expectOk = true) {
    std::ostringstream out, err;
    EXPECT_EQ(platform_local::exportEvents(path, out, err), expectOk) << err.str();
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  TempDir dir_;
  core::ManualClock clock_;
  testing_support::TraceRecorder trace_;
};

TEST_F(AnalyticsTest, EventsAreTracedStoredAndExportedInOrder) {
  const std::string db = dir_.file("analytics.db");
  clock_.set(40'000'000);  // the clock need not start at zero
  auto a = open(db);
  const std::string head = R"({"schema":1,"install":")" + a->installId() + R"(","version":"1.3","pack":"00ff",)";
  a->customEvent("eventRateShow");
  clock_.advance(1'250'000);
  a->customEvent("eventGameFinish", {{"data", "rank: 37"}});
  clock_.advance(3'600'000'000);
  a->customEvent("eventOpenGame", {{"data", "version: "}, {"other", "q\"uote"}});
  a->customEvent("eventEmpty", {});
  EXPECT_THAT(trace_.of("event"),
              ElementsAre("eventRateShow", R"(eventGameFinish {"data":"rank: 37"})",
                          R"(eventOpenGame {"data":"version: ","other":"q\"uote"})", "eventEmpty {}"));
  EXPECT_THAT(exported(db),
              ElementsAre(head + R"("time":"2025-03-01T09:00:00.000Z","name":"eventRateShow","params":{}})",
                          head + R"("time":"2025-03-01T09:00:01.250Z","name":"eventGameFinish","params":{"data":"rank: 37"}})",
                          head + R"("time":"2025-03-01T10:00:01.250Z","name":"eventOpenGame","params":{"data":"version: ","other":"q\"uote"}})",
                          head + R"("time":"2025-03-01T10:00:01.250Z","name":"eventEmpty","params":{}})"));
}

// The context can be given as a source, asked once, when the first event comes (working out the
// pack's id reads the whole roster, which the start need not wait for).
TEST_F(AnalyticsTest, AContextSourceIsAskedOnceAtTheFirstEvent) {
  const std::string db = dir_.file("analytics.db");
  auto a = open(db);
  int asked = 0;
  a->setContextSource([&asked] {
    ++asked;
    return platform_local::EventContext{"2.0", "abcd"};
  });
  EXPECT_EQ(asked, 0);
  a->customEvent("eventRateShow");
  a->customEvent("eventRateNo");
  EXPECT_EQ(asked, 1);
  for (const std::string& line : exported(db))
    EXPECT_NE(line.find(R"("version":"2.0","pack":"abcd",)"), std::string::npos) << line;
}

TEST_F(AnalyticsTest, ALaterSessionAddsToTheSameFile) {
  const std::string db = dir_.file("analytics.db");
  open(db)->customEvent("eventRateYes");
  open(db)->customEvent("eventRateNo");
  const auto lines = exported(db);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_THAT(lines[0], HasSubstr(R"("name":"eventRateYes")"));
  EXPECT_THAT(lines[1], HasSubstr(R"("name":"eventRateNo")"));
}

TEST_F(AnalyticsTest, TheInstallIdIsRandomMadeOnceAndKeptInTheFile) {
  const std::string first = dir_.file("a.db"), second = dir_.file("b.db");
  const std::string id = open(first)->installId();
  EXPECT_THAT(id, ::testing::MatchesRegex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));
  EXPECT_EQ(open(first, {"1.4", "beef"})->installId(), id) << "a later session, a newer version";
  EXPECT_NE(open(second)->installId(), id) << "another install";
  // One id however many sessions added to the file.
  open(first)->customEvent("eventRateNo");
  for (const std::string& line : exported(first)) EXPECT_THAT(line, HasSubstr(R"("install":")" + id + R"(")"));
}

// Rows the game never wrote (a damaged or edited file) export with the parameters that are text:
// a nested value, a number or a parameter list that is no JSON object is left out; one nested
// a million deep neither crashes the export nor is copied into it.
TEST_F(AnalyticsTest, AHostileRowExportsItsTextParametersOnly) {
  const std::string db = dir_.file("analytics.db");
  open(db);
  const std::size_t deep = 1'000'000;
  const std::vector<std::pair<std::string, std::string>> rows{
      {R"({"a":)" + std::string(deep, '[') + std::string(deep, ']') + R"(,"b":"ok","c":5})", R"({"b":"ok"})"},
      {R"({"z":"last","a":{"x":"y"}})", R"({"z":"last"})"},
      {"[1,2]", "{}"},
      {"not json", "{}"},
  };
  {
    std::string error;
    auto raw = platform_local::sql::Db::open(db, false, error);
    platform_local::sql::Stmt insert(raw, "INSERT INTO events(time, name, params) VALUES('2025-03-01T09:00:00.000Z', 'x', ?1)");
    for (const auto& row : rows) {
      insert.bind(1, row.first);
      ASSERT_TRUE(insert.run()) << raw.lastError();
    }
  }
  const auto lines = exported(db);
  ASSERT_EQ(lines.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_THAT(lines[i], ::testing::EndsWith(R"("params":)" + rows[i].second + "}")) << i;
}

// A file of the game before version, pack and install ids were kept: it still exports, read
// only, with nulls for what it does not know; the first open adds the columns and the id, and
// the old events keep their nulls while the new ones carry their context.
TEST_F(AnalyticsTest, AnOlderFileExportsAndIsCarriedForward) {
  const std::string db = dir_.file("analytics.db");
  {
    std::string error;
    auto old = platform_local::sql::Db::open(db, false, error);
    ASSERT_TRUE(old.exec("CREATE TABLE events(id INTEGER PRIMARY KEY AUTOINCREMENT, time TEXT NOT NULL, name TEXT NOT NULL, params TEXT);"
                         "INSERT INTO events(time, name, params) VALUES('2024-11-02T10:00:00.000Z', 'eventRateYes', NULL);",
                         error))
        << error;
  }
  EXPECT_THAT(exported(db), ElementsAre(R"({"schema":1,"install":null,"version":null,"pack":null,)"
                                        R"("time":"2024-11-02T10:00:00.000Z","name":"eventRateYes","params":{}})"));
  auto a = open(db, {"1.3", "12ab"});
  a->customEvent("eventRateNo");
  EXPECT_TRUE(trace_.logs().empty());
  const std::string install = R"({"schema":1,"install":")" + a->installId() + R"(",)";
  EXPECT_THAT(exported(db),
              ElementsAre(install + R"("version":null,"pack":null,"time":"2024-11-02T10:00:00.000Z","name":"eventRateYes","params":{}})",
                          install + R"("version":"1.3","pack":"12ab","time":"2025-03-01T09:00:00.000Z","name":"eventRateNo","params":{}})"));
  // Both wait for a services server, the old one too; once marked they wait no more.
  const auto waiting = a->unsent(10);
  ASSERT_EQ(waiting.size(), 2u);
  EXPECT_EQ(waiting[0].name, "eventRateYes");
  EXPECT_EQ(waiting[1].params, "");
  a->markSent({waiting[0].row}, false);
  EXPECT_EQ(a->unsentCount(), 1);
}

TEST_F(AnalyticsTest, AFileThatCannotBeOpenedIsLoggedAndEventsStillFlow) {
  auto a = open(dir_.file("no/such/folder/analytics.db"));
  ASSERT_EQ(trace_.logs().size(), 1u);
  EXPECT_THAT(trace_.logs()[0], ::testing::StartsWith("analytics: cannot open "));
  a->customEvent("eventWinGame");
  EXPECT_THAT(trace_.of("event"), ElementsAre("eventWinGame"));
}

// The folder removed while the game runs: the next event makes the file again with everything it
// held, said once; where the folder cannot be made again, that is said once and the events go on
// for this session.
TEST_F(AnalyticsTest, AFileRemovedWithItsFolderIsMadeAgainAtTheNextEvent) {
  for (const bool blocked : {false, true}) {
    SCOPED_TRACE(blocked ? "a file where the folder was" : "the folder can be made again");
    trace_.clear();
    const std::string folder = dir_.file(blocked ? "blocked" : "data"), db = folder + "/analytics.db";
    std::filesystem::create_directories(folder);
    auto a = open(db);
    int madeAgain = 0;
    a->setOnFolderMadeAgain([&] { ++madeAgain; });
    a->customEvent("eventRateShow");
    std::filesystem::remove_all(folder);
    if (blocked) std::ofstream(folder) << "not a folder";
    a->customEvent("eventRateYes");
    a->customEvent("eventWinGame");
    EXPECT_THAT(trace_.of("event"), ElementsAre("eventRateShow", "eventRateYes", "eventWinGame"));
    ASSERT_EQ(trace_.logs().size(), 1u) << "said once";
    if (blocked) {
      EXPECT_THAT(trace_.logs()[0], ::testing::StartsWith("analytics: " + db + " was removed while the game ran; cannot make " +
                                                          folder + " again ("));
      EXPECT_THAT(trace_.logs()[0], ::testing::EndsWith("); events are kept for this session only"));
      EXPECT_EQ(madeAgain, 0);
      continue;
    }
    EXPECT_EQ(trace_.logs()[0], "analytics: " + db + " was removed while the game ran; made it again and copied the events so far there");
    EXPECT_EQ(madeAgain, 1);
    const std::vector<std::string> lines = exported(db);
    ASSERT_EQ(lines.size(), 3u);
    for (const std::string& line : lines) EXPECT_THAT(line, HasSubstr(R"("install":")" + a->installId() + R"(")"));
    EXPECT_THAT(lines[2], HasSubstr(R"("name":"eventWinGame")"));
  }
}

TEST_F(AnalyticsTest, ExportFailsOnAMissingFileOrAnotherKindOfFile) {
  std::ostringstream out, err;
  EXPECT_FALSE(platform_local::exportEvents(dir_.file("absent.db"), out, err));
  EXPECT_THAT(err.str(), HasSubstr("absent.db"));

  const std::string text = dir_.file("notes.txt");
  std::ofstream(text) << "not a database at all, just some words to fill a header\n";
  exported(text, false);

  const std::string other = dir_.file("other.db");
  {
    std::string error;
    auto db = platform_local::sql::Db::open(other, false, error);
    ASSERT_TRUE(db.exec("CREATE TABLE things(x)", error)) << error;
  }
  exported(other, false);
  EXPECT_EQ(out.str(), "");

  // An output that refuses the lines (a full disk) is a failed export, not an empty one.
  {
    const std::string db = dir_.file("analytics.db");
    open(db)->customEvent("eventRateShow");
    std::ostream refused(nullptr);
    std::ostringstream said;
    EXPECT_FALSE(platform_local::exportEvents(db, refused, said));
    EXPECT_EQ(said.str(), "pitchquiz: cannot write the events of " + db + " (the output refused them)\n");
  }

  // A folder or a FIFO, in the file's place or a companion's, is refused by name before SQLite
  // reads it (a FIFO held the read for ever).
  const std::string folder = dir_.file("folder.db"), fifo = dir_.file("fifo.db"), journal = dir_.file("analytics.db");
  std::filesystem::create_directory(folder);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((journal + "-journal").c_str(), 0600), 0);
  for (const std::string& path : {folder, fifo, journal}) {
    auto done = std::make_shared<std::promise<std::string>>();
    std::thread([path, done] {
      std::ostringstream out, err;
      platform_local::exportEvents(path, out, err);
      done->set_value(err.str());
    }).detach();
    auto said = done->get_future();
    ASSERT_EQ(said.wait_for(std::chrono::seconds(20)), std::future_status::ready) << path << ": the export hangs";
    EXPECT_EQ(said.get(), "pitchquiz: " + path + (path == journal ? "-journal" : "") + " is not a regular file\n");
  }
}

}  // namespace
}  // namespace local_test
