// The publisher's report from exported event lines: what each chart counts, lines that are not
// events, text from the files that must not become markup, and the page needing nothing else.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <regex>
#include <sstream>

#include "app/event_report.h"
#include "progress/pack_id.h"
#include "progress/roster_pack.h"
#include "tests/app/headless_run.h"

namespace app_test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using app::PackNames;
using app::ReportInput;
using app::writeEventReport;

std::string answer(const std::string& install, int player, int question, bool correct, int hints, const std::string& shownBy,
                   const std::string& seconds = "2.00") {
  return R"({"schema":1,"install":")" + install + R"(","version":"1.3","pack":"00aa","time":"2026-01-01T00:00:00.000Z",)"
         R"("name":"question_answered","params":{"player":")" + std::to_string(player) + R"(","question":")" +
         std::to_string(question) + R"(","correct":")" + (correct ? "true" : "false") + R"(","hints":")" +
         std::to_string(hints) + R"(","seconds":")" + seconds + R"(","shown_by":")" + shownBy + R"("}})" + "\n";
}

struct Report {
  bool ok = false;
  std::string page, errors;
};

Report report(const std::vector<std::string>& files, const PackNames& names = {}) {
  std::vector<std::istringstream> streams;
  streams.reserve(files.size());
  std::vector<ReportInput> inputs;
  for (std::size_t i = 0; i < files.size(); ++i) {
    streams.emplace_back(files[i]);
    inputs.push_back({"file" + std::to_string(i + 1), &streams.back(), {}});
  }
  std::ostringstream out, err;
  Report r;
  r.ok = writeEventReport(inputs, out, err, names);
  r.page = out.str();
  r.errors = err.str();
  return r;
}

// Two installs in two files. Install A: right at 1 and 2, wrong at 3 (continued), wrong at 3 again
// (retried), right at 3 with two hints, wrong at 4 and left. Install B: wrong at 1 and left; the
// run of A and B interleave nowhere, but B's file comes first, so order within an install is what
// counts.
const std::string kA = answer("A", 10, 1, true, 0, "start") + answer("A", 20, 2, true, 1, "next") +
                       answer("A", 30, 3, false, 0, "next") + answer("A", 30, 3, false, 1, "continue") +
                       answer("A", 30, 3, true, 2, "retry") + answer("A", 40, 4, false, 0, "next", "25.50");
const std::string kB = answer("B", 30, 1, false, 0, "start") +
                       R"({"time":"2024-05-01T00:00:00.000Z","name":"eventRateYes","params":{}})" "\n";

TEST(EventReport, CountsThePlayersTheEndsTheHintsAndTheContinues) {
  const Report r = report({kB, kA}, {{"00aa", {{30, "Ana Orvalho"}}}});
  ASSERT_TRUE(r.ok) << r.errors;
  EXPECT_EQ(r.errors, "");
  // Player 30 was asked four times and missed three: first, by name.
  EXPECT_THAT(r.page, HasSubstr("Ana Orvalho #30</text>"));
  EXPECT_THAT(r.page, HasSubstr("3 wrong of 4 (75.0%)"));
  EXPECT_THAT(r.page, HasSubstr("1 wrong of 1 (100.0%)"));  // player 40, unnamed
  EXPECT_LT(r.page.find("#30</text>"), r.page.find("#40</text>"));
  EXPECT_THAT(r.page, Not(HasSubstr("#10</text>"))) << "never missed: not among the hard ones";
  // Four wrong answers: one continued, one retried, two left (B at 1 and A at 4).
  EXPECT_THAT(r.page, HasSubstr("continued (ad)</text>"));
  EXPECT_THAT(r.page, HasSubstr(">1 (25.0%)</text>"));
  EXPECT_THAT(r.page, HasSubstr(">2 (50.0%)</text>"));
  EXPECT_THAT(r.page, HasSubstr("1: 1 runs ended, 0 resumed"));
  EXPECT_THAT(r.page, HasSubstr("3: 0 runs ended, 2 resumed"));
  EXPECT_THAT(r.page, HasSubstr("4: 1 runs ended, 0 resumed"));
  // Hints per answered question: four with none, two with one, one with two.
  EXPECT_THAT(r.page, HasSubstr("4 questions (57.1%), 25.0% right"));
  EXPECT_THAT(r.page, HasSubstr("2 questions (28.6%), 50.0% right"));
  EXPECT_THAT(r.page, HasSubstr("1 questions (14.3%), 100.0% right"));
  // Times: a 25.5 s answer lands in the last bin, the rest at 2 s.
  EXPECT_THAT(r.page, HasSubstr("20+: 1 answers"));
  EXPECT_THAT(r.page, HasSubstr("2–3: 6 answers"));
  // The event without a schema (the first exports) counts too, with no install.
  EXPECT_THAT(r.page, HasSubstr("8 events from 3 installs"));
  EXPECT_THAT(r.page, HasSubstr("<td>eventRateYes</td><td class=\"n\">1</td>"));
}

// Each export holds all of an install's events: an earlier export given beside a later one adds
// nothing, and what the later one adds follows in its order.
TEST(EventReport, AnInstallExportedTwiceCountsOnce) {
  const std::string earlier = answer("A", 30, 1, false, 0, "start");
  const Report r = report({earlier, earlier + answer("A", 30, 1, true, 0, "retry")});
  ASSERT_TRUE(r.ok) << r.errors;
  EXPECT_THAT(r.page, HasSubstr("2 events from 1 install (3 lines read, 1 repeated lines counted once)"));
  EXPECT_THAT(r.page, HasSubstr("1 wrong of 2 (50.0%)"));
  EXPECT_THAT(r.page, HasSubstr("retried</text>"));
  EXPECT_THAT(r.page, HasSubstr(">1 (100.0%)</text>")) << "the one game over was retried";
}

TEST(EventReport, LinesThatAreNotEventsAreLeftOutAndNamed) {
  const std::string lines = std::string("not json at all\n") + "[1,2]\n" + "\n" +
                            R"({"schema":2,"name":"question_answered","params":{}})" "\n" +
                            R"({"schema":"1","name":"x"})" "\n" +
                            R"({"schema":1,"name":"question_answered","params":{"player":"-3","question":"1","correct":"true","hints":"0"}})" "\n" +
                            R"({"schema":1,"params":{}})" "\n" + answer("A", 1, 1, true, 0, "start");
  const Report r = report({lines});
  ASSERT_TRUE(r.ok);
  EXPECT_THAT(r.errors, HasSubstr("pitchquiz: file1:1: left out: not JSON\n"));
  EXPECT_THAT(r.errors, HasSubstr("file1:2: left out: not a JSON object\n"));
  EXPECT_THAT(r.errors, HasSubstr("file1:4: left out: schema 2 is newer than this report reads (1)\n"));
  EXPECT_THAT(r.errors, HasSubstr("file1:5: left out: \"schema\" is not a whole number\n"));
  EXPECT_THAT(r.errors, HasSubstr("file1:6: left out: a question_answered event without"));
  EXPECT_THAT(r.errors, HasSubstr("file1: 1 more lines left out\n")) << "five named, the rest counted";
  EXPECT_THAT(r.page, HasSubstr("(7 lines read, 6 left out)"));

  // Parameters nested half a million deep are read without being copied (a copy recursed
  // and overflowed the stack).
  const std::size_t deep = 500'000;
  const Report nested = report({R"({"schema":1,"name":"x","params":{"a":)" + std::string(deep, '[') +
                                std::string(deep, ']') + "}}\n"});
  EXPECT_TRUE(nested.ok) << nested.errors;

  // A line far longer than any event is left out without being held; the lines after it count.
  const Report huge = report({std::string(5u << 20, 'x') + "\n" + answer("A", 1, 1, true, 0, "start")});
  EXPECT_TRUE(huge.ok) << huge.errors;
  EXPECT_THAT(huge.errors, HasSubstr("pitchquiz: file1:1: left out: longer than 4 MiB, no exported event\n"));
  EXPECT_THAT(huge.page, HasSubstr("(2 lines read, 1 left out)"));

  // An output that refuses the page (a full disk) fails the report.
  {
    std::istringstream in(answer("A", 1, 1, true, 0, "start"));
    std::ostream refused(nullptr);
    std::ostringstream said;
    EXPECT_FALSE(writeEventReport({{"file1", &in, {}}}, refused, said, {}));
    EXPECT_EQ(said.str(), "pitchquiz: cannot write the report (the output refused it)\n");
  }

  const Report none = report({"garbage\n", ""});
  EXPECT_FALSE(none.ok);
  EXPECT_THAT(none.errors, HasSubstr("pitchquiz: no analytics events to report on\n"));
  EXPECT_EQ(none.page, "");
}

// The median of an even count is the mean of its two middle values, not the upper one.
TEST(EventReport, TheMedianTimeIsTheMiddleOfTheAnswers) {
  struct Case {
    std::vector<const char*> seconds;
    const char* median;
  };
  const Case cases[] = {
      {{"10.00", "1.00", "3.00", "2.00"}, "2.5 s"},  // 1 2 | 3 10
      {{"4.00", "1.00", "9.00"}, "4.0 s"},
      {{"7.25", "0.75"}, "4.0 s"},
  };
  for (const Case& c : cases) {
    std::string lines;
    int question = 0;
    for (const char* s : c.seconds) lines += answer("A", 1, ++question, true, 0, "next", s);
    const Report r = report({lines});
    ASSERT_TRUE(r.ok) << r.errors;
    EXPECT_THAT(r.page, HasSubstr(std::string("<b>") + c.median + "</b><span>median time to answer"))
        << c.seconds.size() << " answers";
  }
}

// Numbers no game sends (a question 999,999,999, an answer after 1e300 s) make charts of their
// usual size: one such line made ten million bins, gigabytes of memory and of page, and the
// time's bin was a cast no integer holds.
TEST(EventReport, AHostileQuestionNumberOrTimeKeepsTheChartsTheirSize) {
  for (int question : {999'999'999, 123'456'789, 4001, 1000}) {
    const Report r = report({answer("A", 1, question, false, 0, "start", "1e300") + answer("A", 2, 7, false, 0, "start", "3")});
    ASSERT_TRUE(r.ok) << r.errors;
    EXPECT_LT(r.page.size(), 200'000u) << question;
    const auto bars = [&](const std::string& section) {
      const auto from = r.page.find(section), to = r.page.find("</svg>", from);
      std::size_t n = 0;
      for (auto at = r.page.find("runs ended", from); at < to; at = r.page.find("runs ended", at + 1)) ++n;
      return n;
    };
    const std::size_t ends = bars("runs ended");
    EXPECT_GE(ends, 1u) << question;
    EXPECT_LE(ends, 40u) << question;
  }
}

// Whatever the files say is text on the page, never markup, and the page loads nothing.
TEST(EventReport, TextFromTheFilesIsEscapedAndThePageIsSelfContained) {
  const std::string hostile = R"({"schema":1,"install":"<script>alert(1)</script>","version":"1\"><img src=x>","pack":"&lt;",)"
                              R"("name":"<b>x</b>","params":{}})" "\n";
  const Report r = report({hostile + answer("A", 5, 1, false, 0, "start")});
  ASSERT_TRUE(r.ok) << r.errors;
  EXPECT_THAT(r.page, Not(HasSubstr("<script")));
  EXPECT_THAT(r.page, Not(HasSubstr("<img")));
  EXPECT_THAT(r.page, Not(HasSubstr("<b>x")));
  EXPECT_THAT(r.page, HasSubstr("&lt;b&gt;x&lt;/b&gt;"));
  EXPECT_THAT(r.page, HasSubstr("pack &amp;lt;"));
  // No address but the SVG namespace: no script, style sheet, font or picture from elsewhere.
  const std::regex address(R"(<[^>]*(src|href)\s*=|url\(|@import|https?://(?!www\.w3\.org/2000/svg))");
  EXPECT_FALSE(std::regex_search(r.page, address));
}

// A pack's names are the publisher's text: markup in one is shown, never run, whichever pack
// (the game's own or --content) names the players.
TEST(EventReport, APlayersNameFromThePackIsTextOnThePage) {
  TempDir pack, io;
  const std::string roster = "1\t<script>alert(1)</script>\n2\tTom & Jerry\n3\tO'Neil \"Jr\"\n";
  std::ofstream(pack / "roster.tsv") << roster;
  const std::string id = progress::packId(progress::checkRoster(roster).players);
  std::string lines;
  for (int player = 1; player <= 3; ++player) {
    std::string line = answer("A", player, player, false, 0, "start");
    line.replace(line.find("\"pack\":\"00aa\""), 13, "\"pack\":\"" + id + "\"");
    lines += line;
  }
  std::ofstream(io / "events.jsonl") << lines;
  const RunResult page = runGame("--report " + (io / "events.jsonl") + " --content " + pack.str());
  ASSERT_EQ(page.exitCode, 0) << page.err;
  EXPECT_THAT(page.out, HasSubstr(">&lt;script&gt;alert(1)&lt;/script&gt; #1</text>"));
  EXPECT_THAT(page.out, HasSubstr(">Tom &amp; Jerry #2</text>"));
  EXPECT_THAT(page.out, HasSubstr(">O&#39;Neil &quot;Jr&quot; #3</text>"));
  EXPECT_THAT(page.out, Not(HasSubstr("<script")));
  EXPECT_THAT(page.out, Not(HasSubstr("Tom & Jerry")));
}

// What is no events file is refused unread, with its name: /dev/zero never ends and a FIFO with
// no writer never starts (both held the report for ever), and a pipe is read through "-".
TEST(EventReport, WhatIsNotAFileOfEventsIsRefusedUnread) {
  TempDir io;
  ASSERT_EQ(::mkfifo((io / "fifo").c_str(), 0600), 0);
  std::ofstream(io / "events.jsonl") << answer("A", 5, 1, false, 0, "start");
  struct Case {
    std::string command, says;
  };
  const std::string game = std::string("timeout -k 5 30 ") + PQ_BINARY;
  const std::vector<Case> cases{
      {game + " --report /dev/zero", "pitchquiz: the events file /dev/zero is a device, not a regular file"},
      {game + " --report " + (io / "fifo"), "pitchquiz: the events file " + (io / "fifo") + " is a FIFO, not a regular file"},
      {game + " --report " + (io / "events.jsonl") + " /dev/zero", "the events file /dev/zero is a device"},
      {game + " --report - </dev/zero", "pitchquiz: standard input is a device, not a file or a pipe of exported events"},
  };
  for (const Case& c : cases) {
    const int status = std::system((c.command + " >" + (io / "out") + " 2>" + (io / "err")).c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1) << c.command << " (124: it hung)";
    EXPECT_THAT(readFile(io / "err"), HasSubstr(c.says)) << c.command;
    EXPECT_EQ(readFile(io / "out"), "") << c.command;
  }
  // Standard input that is a pipe or a file is read.
  for (const std::string& in : {"cat " + (io / "events.jsonl") + " | " + game + " --report -",
                                game + " --report - <" + (io / "events.jsonl")}) {
    const int status = std::system((in + " >" + (io / "out") + " 2>" + (io / "err")).c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << in << ": " << readFile(io / "err");
    EXPECT_THAT(readFile(io / "out"), HasSubstr("1 events from 1 install")) << in;
  }
}

// What --export-events and --report print is all they are for: an output closed or refusing it
// fails them with a message (closed, the game's /dev/null in its place took it all, exit code 0).
TEST(EventReport, AnOutputThatTakesNothingFailsTheExportAndTheReport) {
  TempDir data, io;
  ASSERT_EQ(runGame("--headless --seed 3 --data-dir " + data.str(),
                    "advance 3\ntap @actionStartGame\nadvance 2\nanswer right\nadvance 2\n").exitCode, 0);
  std::ofstream(io / "events.jsonl") << answer("A", 5, 1, false, 0, "start");
  struct Case {
    std::string args, redirect, says;
  };
  const std::vector<Case> cases{
      {"--export-events --data-dir " + data.str(), ">&-", "pitchquiz: standard output is closed: the events would be written nowhere\n"},
      {"--export-events --data-dir " + data.str(), ">/dev/full", "pitchquiz: cannot write the events of "},
      {"--report " + (io / "events.jsonl"), ">&-", "pitchquiz: standard output is closed: the report would be written nowhere\n"},
      {"--report " + (io / "events.jsonl"), ">/dev/full", "pitchquiz: cannot write the report (the output refused it)\n"},
  };
  for (const Case& c : cases) {
    const std::string command = std::string(PQ_BINARY) + " " + c.args + " " + c.redirect + " 2>" + (io / "err");
    const int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1) << command;
    EXPECT_THAT(readFile(io / "err"), HasSubstr(c.says)) << command;
  }
}

// The whole way, with the game binary: two installs play, each exports its events, and the report
// of both files, concatenated, counts both, names the demo pack's players and says who was missed.
TEST(EventReport, TwoInstallsPlayExportAndReportTogether) {
  TempDir a, b, io;
  const std::string play = "advance 3\ntap @actionStartGame\nadvance 2\nanswer right\nadvance 2\ntap @actionGameNext\n"
                           "advance 2\nanswer wrong\nadvance 3\n";
  std::string both;
  for (const TempDir* data : {&a, &b}) {
    ASSERT_EQ(runGame("--headless --seed 3 --data-dir " + data->str(), play).exitCode, 0);
    const RunResult exported = runGame("--export-events --data-dir " + data->str());
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    both += exported.out;
  }
  std::ofstream(io / "all.jsonl") << both;
  const RunResult page = runGame("--report " + (io / "all.jsonl"));
  ASSERT_EQ(page.exitCode, 0) << page.err;
  EXPECT_THAT(page.out, HasSubstr("4 events from 2 installs"));
  // The same seed asks the same two players in both installs: the second was missed twice.
  const std::regex missed(R"(>[^<#]+ #\d+</text><rect[^>]*/><text[^>]*>2 wrong of 2 \(100\.0%\))");
  EXPECT_TRUE(std::regex_search(page.out, missed)) << page.out;
  const RunResult missing = runGame("--report " + (io / "absent.jsonl"));
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_THAT(missing.err, HasSubstr("pitchquiz: cannot open the events file "));
  // More exports than the process may hold open at once (the usual limit of 1024): each is
  // read in its turn (held open all together, the report failed at the 1021st).
  {
    TempDir many;
    std::string names;
    for (int i = 1; i <= 1100; ++i) {
      const std::string file = many / (std::to_string(i) + ".jsonl");
      std::ofstream(file) << answer("I" + std::to_string(i), 7, 3, false, 0, "start");
      names += " " + file;
    }
    const RunResult all = runGame("--report" + names, "", "ulimit -n 1024;");
    ASSERT_EQ(all.exitCode, 0) << all.err.substr(0, 300);
    EXPECT_THAT(all.out, HasSubstr("1100 events from 1100 installs"));
  }
  // A folder beside a good file is no events file, not an empty one.
  const RunResult folder = runGame("--report " + (io / "all.jsonl") + " " + io.str());
  EXPECT_EQ(folder.exitCode, 1);
  EXPECT_EQ(folder.err, "pitchquiz: the events file " + io.str() + " is a folder\n");
}

}  // namespace
}  // namespace app_test
