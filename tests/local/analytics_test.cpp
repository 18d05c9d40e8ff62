// The embedded analytics sink: events kept in SQLite with their time and parameters, traced,
// exported as JSON lines, and a storage that cannot be had.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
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
  const std::string head = R"({"schema":2,"install":")" + a->installId() + R"(","seq":)";
  const std::string context = R"(,"version":"1.3","pack":"00ff",)";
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
              ElementsAre(head + "1" + context + R"("time":"2025-03-01 09:00:00","ms":0,"name":"eventRateShow"})",
                          head + "2" + context + R"("time":"2025-03-01 09:00:01","ms":250,"name":"eventGameFinish","data":"rank: 37"})",
                          head + "3" + context +
                              R"("time":"2025-03-01 10:00:01","ms":250,"name":"eventOpenGame","data":"version: ","other":"{\"other\":\"q\\\"uote\"}"})",
                          head + "4" + context + R"("time":"2025-03-01 10:00:01","ms":250,"name":"eventEmpty"})"));
}

// Each parameter the schema knows is a field of its type, in the schema's order; text that is not
// of its type, and a parameter it does not know, go into `other` as text, so nothing is lost.
TEST_F(AnalyticsTest, ParametersExportAsTypedColumns) {
  const std::string db = dir_.file("analytics.db");
  auto a = open(db);
  a->customEvent("question_answered", {{"shown_by", "next"}, {"seconds", "2.50"}, {"player", "17"}, {"question", "3"},
                                       {"correct", "true"}, {"hints", "0"}, {"player_ref", "P-017"}});
  a->customEvent("x", {{"player", "-4"}, {"correct", "false"}, {"seconds", "0"}});
  a->customEvent("x", {{"player", "17a"}, {"question", "99999999999999999999"}, {"correct", "yes"}, {"seconds", "inf"},
                       {"hints", "0x10"}, {"mood", "calm"}});
  const auto lines = exported(db);
  ASSERT_EQ(lines.size(), 3u);
  auto after = [](const std::string& line) { return line.substr(line.find("\"name\":")); };
  EXPECT_EQ(after(lines[0]), R"("name":"question_answered","player":17,"player_ref":"P-017","question":3,"correct":true,)"
                             R"("hints":0,"seconds":2.5,"shown_by":"next"})");
  EXPECT_EQ(after(lines[1]), R"("name":"x","player":-4,"correct":false,"seconds":0.0})");
  EXPECT_EQ(after(lines[2]), R"("name":"x","other":"{\"correct\":\"yes\",\"hints\":\"0x10\",\"mood\":\"calm\",\"player\":\"17a\",)"
                             R"(\"question\":\"99999999999999999999\",\"seconds\":\"inf\"}"})");
}

// An event kept for a run that may not tell of its end: cancelled, it is never sent; left (the
// process killed), the next open sends it before anything of its own, with the version and pack
// of its moment, dated the last moment the killed run was heard of, the latest kept first.
TEST_F(AnalyticsTest, WhatAKilledRunKeptIsSentAtTheNextOpen) {
  const std::string db = dir_.file("analytics.db");
  {
    auto a = open(db, {"1.2", "aaaa"});
    a->sendIfLost("session", "session_end", {{"how", "killed"}}, "seconds");
    clock_.advance(5'000'000);
    a->customEvent("question_answered", {{"question", "1"}});
    a->sendIfLost("question", "run_left", {{"question", "1"}, {"how", "killed"}});
    a->sendIfLost("question", "run_left", {{"question", "2"}, {"how", "killed"}});  // replaces the first
    a->sendIfLost("other", "never", {});
    a->cancelIfLost("other");
    clock_.advance(2'500'000);
    a->customEvent("ad_shown", {});  // the last the killed run was heard of: 7.5 s in
  }  // killed: nothing is said as the sink goes
  trace_.clear();
  clock_.advance(60'000'000);
  auto b = open(db, {"1.3", "bbbb"});
  EXPECT_THAT(trace_.of("event"), ElementsAre(R"(run_left {"how":"killed","question":"2"})",
                                              R"(session_end {"how":"killed","seconds":"7.50"})"));
  const auto lines = exported(db);
  ASSERT_EQ(lines.size(), 4u);
  for (const std::string& line : {lines[2], lines[3]}) {
    EXPECT_THAT(line, HasSubstr(R"("version":"1.2","pack":"aaaa","time":"2025-03-01 09:00:07","ms":500,)"));
  }
  // Sent once: another open finds nothing left.
  trace_.clear();
  open(db);
  EXPECT_TRUE(trace_.of("event").empty());
  EXPECT_EQ(exported(db).size(), 4u);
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
      {R"({"a":)" + std::string(deep, '[') + std::string(deep, ']') + R"(,"b":"ok","c":5,"player":"3"})",
       R"("player":3,"other":"{\"b\":\"ok\"}"})"},
      {R"({"z":"last","a":{"x":"y"}})", R"("other":"{\"z\":\"last\"}"})"},
      {"[1,2]", R"("name":"x"})"},
      {"not json", R"("name":"x"})"},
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
    EXPECT_THAT(lines[i], ::testing::EndsWith(rows[i].second)) << i;

  // A time the game never writes would fail a warehouse's load: that row is left out, by name.
  {
    std::string error;
    auto raw = platform_local::sql::Db::open(db, false, error);
    ASSERT_TRUE(raw.exec("INSERT INTO events(time, name) VALUES('yesterday', 'odd')", error)) << error;
  }
  std::ostringstream out, err;
  EXPECT_TRUE(platform_local::exportEvents(db, out, err));
  EXPECT_EQ(err.str(), "pitchquiz: " + db + ": event 5 (odd) left out: its time \"yesterday\" is not one the game writes\n");
  const std::string written = out.str();
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 4);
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
  EXPECT_THAT(exported(db), ElementsAre(R"({"schema":2,"install":null,"seq":1,"version":null,"pack":null,)"
                                        R"("time":"2024-11-02 10:00:00","ms":0,"name":"eventRateYes"})"));
  auto a = open(db, {"1.3", "12ab"});
  a->customEvent("eventRateNo");
  EXPECT_TRUE(trace_.logs().empty());
  const std::string install = R"({"schema":2,"install":")" + a->installId() + R"(",)";
  EXPECT_THAT(exported(db),
              ElementsAre(install + R"("seq":1,"version":null,"pack":null,"time":"2024-11-02 10:00:00","ms":0,"name":"eventRateYes"})",
                          install + R"("seq":2,"version":"1.3","pack":"12ab","time":"2025-03-01 09:00:00","ms":0,"name":"eventRateNo"})"));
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
