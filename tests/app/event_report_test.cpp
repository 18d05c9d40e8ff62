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


// An event as the export of schema 2 writes it, on day `day` of January 2026 (1 to 31; 32 is the
// first of February), with `fields` ("\"player\":3,...") after its name.
std::string event2(const std::string& install, int seq, int day, const std::string& name, const std::string& fields = "") {
  char time[32];
  std::snprintf(time, sizeof time, "2026-%02d-%02d 10:00:%02d", day > 31 ? 2 : 1, day > 31 ? day - 31 : day, seq % 60);
  return R"({"schema":2,"install":")" + install + R"(","seq":)" + std::to_string(seq) +
         R"(,"version":"1.3","pack":"00aa","time":")" + time + R"(","ms":0,"name":")" + name + "\"" +
         (fields.empty() ? "" : "," + fields) + "}\n";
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
  // Player 40 was missed the one time it was asked, player 30 three times of four (by name): the
  // hardest two, by share; 10 and 20, never missed, the easiest.
  const auto hardest = r.page.find("<h3>Hardest"), easiest = r.page.find("<h3>Easiest");
  ASSERT_NE(hardest, std::string::npos);
  EXPECT_THAT(r.page, HasSubstr(">Ana Orvalho #30</span>"));
  EXPECT_THAT(r.page, HasSubstr("3 wrong of 4 (75.0%)"));
  EXPECT_THAT(r.page, HasSubstr("1 wrong of 1 (100.0%)"));  // player 40, unnamed
  EXPECT_LT(r.page.find(">#40</span>", hardest), r.page.find("#30</span>", hardest));
  EXPECT_LT(r.page.find("#30</span>", hardest), easiest);
  EXPECT_GT(r.page.find(">#10</span>", hardest), easiest) << "never missed: among the easy ones";
  EXPECT_THAT(r.page, HasSubstr("1 right of 1 (100.0%)"));
  // Four wrong answers: one continued, one retried, two left (B at 1 and A at 4).
  EXPECT_THAT(r.page, HasSubstr("continued (ad)</span>"));
  EXPECT_THAT(r.page, HasSubstr(">1 (25.0%)</span>"));
  EXPECT_THAT(r.page, HasSubstr(">2 (50.0%)</span>"));
  EXPECT_THAT(r.page, HasSubstr("1: 1 runs ended, 0 resumed"));
  EXPECT_THAT(r.page, HasSubstr("3: 0 runs ended, 2 resumed"));
  EXPECT_THAT(r.page, HasSubstr("4: 1 runs ended, 0 resumed"));
  // Hints per answered question: four with none, two with one, one with two.
  EXPECT_THAT(r.page, HasSubstr(">4 (57.1%), 25.0% right<"));
  EXPECT_THAT(r.page, HasSubstr(">2 (28.6%), 50.0% right<"));
  EXPECT_THAT(r.page, HasSubstr(">1 (14.3%), 100.0% right<"));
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
  EXPECT_THAT(r.page, HasSubstr("2 events from 1 install,"));
  EXPECT_THAT(r.page, HasSubstr("(3 lines read, 1 repeated lines counted once)"));
  EXPECT_THAT(r.page, HasSubstr("1 wrong of 2 (50.0%)"));
  EXPECT_THAT(r.page, HasSubstr("retried</span>"));
  EXPECT_THAT(r.page, HasSubstr(">1 (100.0%)</span>")) << "the one game over was retried";
}

TEST(EventReport, LinesThatAreNotEventsAreLeftOutAndNamed) {
  const std::string lines = std::string("not json at all\n") + "[1,2]\n" + "\n" +
                            R"({"schema":3,"name":"question_answered","params":{}})" "\n" +
                            R"({"schema":"1","name":"x"})" "\n" +
                            R"({"schema":1,"name":"question_answered","params":{"player":"-3","question":"1","correct":"true","hints":"0"}})" "\n" +
                            R"({"schema":1,"params":{}})" "\n" + answer("A", 1, 1, true, 0, "start");
  const Report r = report({lines});
  ASSERT_TRUE(r.ok);
  EXPECT_THAT(r.errors, HasSubstr("pitchquiz: file1:1: left out: not JSON\n"));
  EXPECT_THAT(r.errors, HasSubstr("file1:2: left out: not a JSON object\n"));
  EXPECT_THAT(r.errors, HasSubstr("file1:4: left out: schema 3 is newer than this report reads (2)\n"));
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


// The same events exported by this version (typed, flat) and by the one before (parameters as
// text) make the same page: the report reads both alike.
TEST(EventReport, SchemaTwoAndSchemaOneOfTheSameEventsMakeTheSamePage) {
  const std::string v2 = event2("A", 1, 1, "session_start") + event2("A", 2, 1, "ad_shown", R"("format":"rewarded","purpose":"hint")") +
                         event2("A", 3, 1, "question_answered",
                                R"("player":30,"question":1,"correct":false,"hints":1,"seconds":2.5,"shown_by":"start")") +
                         event2("A", 4, 2, "run_left", R"("player":30,"question":1,"hints":0,"shown_by":"retry","how":"home")") +
                         event2("A", 5, 2, "session_end", R"("seconds":61.5,"how":"quit")");
  const std::string head = R"({"schema":1,"install":"A","version":"1.3","pack":"00aa","time":)";
  const std::string v1 =
      head + R"("2026-01-01T10:00:01.000Z","name":"session_start","params":{}})" "\n" + head +
      R"("2026-01-01T10:00:02.000Z","name":"ad_shown","params":{"format":"rewarded","purpose":"hint"}})" "\n" + head +
      R"("2026-01-01T10:00:03.000Z","name":"question_answered","params":{"player":"30","question":"1","correct":"false",)"
      R"("hints":"1","seconds":"2.50","shown_by":"start"}})" "\n" + head +
      R"("2026-01-02T10:00:04.000Z","name":"run_left","params":{"player":"30","question":"1","hints":"0","shown_by":"retry","how":"home"}})" "\n" +
      head + R"("2026-01-02T10:00:05.000Z","name":"session_end","params":{"seconds":"61.50","how":"quit"}})" "\n";
  const Report a = report({v2}), b = report({v1});
  ASSERT_TRUE(a.ok) << a.errors;
  ASSERT_TRUE(b.ok) << b.errors;
  EXPECT_EQ(a.errors, "");
  EXPECT_EQ(a.page, b.page);
  EXPECT_THAT(a.page, HasSubstr("went to the menu</span>"));
  EXPECT_THAT(a.page, HasSubstr("the median lasted 1.0 min"));
}

// Retention by first day: a cohort's share back 1, 7 and 30 days later, measured only as far as
// the data goes (the last day here is the 31st).
TEST(EventReport, RetentionIsCountedByFirstDayAsFarAsTheDataGoes) {
  const std::string lines = event2("A", 1, 1, "session_start") + event2("A", 2, 2, "session_start") +
                            event2("A", 3, 8, "session_start") +                                      // D1, D7
                            event2("B", 1, 1, "session_start") + event2("B", 2, 31, "session_start") +  // D30
                            event2("C", 1, 2, "session_start") + event2("C", 2, 5, "session_start") +   // none
                            event2("D", 1, 30, "session_start");                                      // D1 only measurable
  const Report r = report({lines});
  ASSERT_TRUE(r.ok) << r.errors;
  const std::string na = "<td class=\"n na\">–</td>";
  auto row = [&](const std::string& day) {
    const auto at = r.page.find("<tr><td>" + day + "</td>");
    return at == std::string::npos ? std::string() : r.page.substr(at, r.page.find("</tr>", at) - at);
  };
  auto plain = [](const std::string& row) { return std::regex_replace(row, std::regex(" style=\"[^\"]*\""), ""); };
  const std::string cell = "<td class=\"n\">";
  EXPECT_EQ(plain(row("2026-01-01")), "<tr><td>2026-01-01</td>" + cell + "2</td>" + cell + "50.0%</td>" + cell + "50.0%</td>" +
                                          cell + "50.0%</td>");
  // The 2nd plus 30 days is past the data; the 30th plus 7 too.
  EXPECT_EQ(plain(row("2026-01-02")), "<tr><td>2026-01-02</td>" + cell + "1</td>" + cell + "0.0%</td>" + cell + "0.0%</td>" + na);
  EXPECT_EQ(plain(row("2026-01-30")), "<tr><td>2026-01-30</td>" + cell + "1</td>" + cell + "0.0%</td>" + na + na);
  // Over every cohort measured that far: D1 1 of 4, D7 1 of 3, D30 1 of 2.
  EXPECT_THAT(r.page, HasSubstr("<b>25.0%</b><span>D1 retention"));
  EXPECT_THAT(r.page, HasSubstr("<b>33.3%</b><span>D7 retention"));
  EXPECT_THAT(r.page, HasSubstr("<b>50.0%</b><span>D30 retention"));
}

// How far players get (an install reaching a question once counts once), and advertisements and
// hints per daily player (an install counted once each day it plays).
TEST(EventReport, CountsHowFarPlayersGetAndWhatADailyPlayerSees) {
  auto answer2 = [](const std::string& install, int seq, int day, int question, bool correct, int hints) {
    return event2(install, seq, day, "question_answered",
                  R"("player":)" + std::to_string(question) + R"(,"question":)" + std::to_string(question) +
                      R"(,"correct":)" + (correct ? "true" : "false") + R"(,"hints":)" + std::to_string(hints) +
                      R"(,"seconds":1.0,"shown_by":"next")");
  };
  const std::string lines =
      answer2("A", 1, 1, 1, true, 2) + answer2("A", 2, 1, 2, true, 0) + answer2("A", 3, 1, 3, false, 0) +
      answer2("A", 4, 2, 3, false, 1) +  // the 3rd again, the next day
      answer2("B", 1, 1, 1, false, 0) + answer2("C", 1, 1, 1, true, 0) + answer2("C", 2, 1, 2, false, 0) +
      event2("A", 5, 1, "ad_shown", R"("format":"rewarded","purpose":"hint")") +
      event2("A", 6, 1, "ad_completed", R"("format":"rewarded","purpose":"hint")") +
      event2("B", 2, 1, "ad_shown", R"("format":"interstitial","purpose":"game_over")") +
      event2("A", 7, 2, "ad_shown", R"("format":"rewarded","purpose":"hint")") +
      event2("A", 8, 2, "ad_closed_early", R"("format":"rewarded","purpose":"hint")") +
      event2("B", 3, 1, "ad_requested", R"("format":"interstitial")");
  const Report r = report({lines});
  ASSERT_TRUE(r.ok) << r.errors;
  // Three reached question 1, two the 2nd, one the 3rd.
  EXPECT_THAT(r.page, HasSubstr("<tr><td>1</td><td class=\"n\">3</td><td class=\"n\">100.0%</td><td class=\"n\">66.7%</td></tr>"));
  EXPECT_THAT(r.page, HasSubstr("<tr><td>2</td><td class=\"n\">2</td><td class=\"n\">66.7%</td><td class=\"n\">50.0%</td></tr>"));
  EXPECT_THAT(r.page, HasSubstr("<tr><td>3</td><td class=\"n\">1</td><td class=\"n\">33.3%</td><td class=\"n\">0.0%</td></tr>"));
  // Four daily players (A, B and C on the 1st, A on the 2nd): three ads shown, three hints used.
  EXPECT_THAT(r.page, HasSubstr("<b>0.75</b><span>ads shown per daily player"));
  EXPECT_THAT(r.page, HasSubstr("<b>0.75</b><span>hints used per daily player"));
  EXPECT_THAT(r.page, HasSubstr("<td class=\"l\">rewarded, hint</td><td class=\"n\">2</td><td class=\"n\">0.50</td>"
                                "<td class=\"n\">1</td><td class=\"n more\">50.0%</td><td class=\"n\">1</td></tr>"));
  EXPECT_THAT(r.page, HasSubstr("Requested of the network: 1 interstitial."));
  EXPECT_THAT(r.page, HasSubstr("<tr><td>2026-01-01</td><td class=\"n\">3</td>"));
}

// Exports of schema 2 are told apart by install and event number: an earlier export given beside
// a later one of the same install adds nothing, in whichever order they come.
TEST(EventReport, ARepeatedExportOfSchemaTwoCountsOnceInEitherOrder) {
  std::string earlier, later;
  for (int seq = 1; seq <= 4; ++seq) {
    const std::string line = event2("A", seq, 1, "question_answered",
                                    R"("player":7,"question":)" + std::to_string(seq) + R"(,"correct":true,"hints":0,"seconds":1.0,"shown_by":"next")");
    if (seq <= 2) earlier += line;
    later += line;
  }
  later += event2("B", 1, 1, "session_start");
  for (const auto& files : {std::vector<std::string>{earlier, later}, std::vector<std::string>{later, earlier},
                            std::vector<std::string>{later + earlier}}) {
    const Report r = report(files);
    ASSERT_TRUE(r.ok) << r.errors;
    EXPECT_THAT(r.page, HasSubstr("5 events from 2 installs"));
    EXPECT_THAT(r.page, HasSubstr("(7 lines read, 2 repeated lines counted once)"));
    EXPECT_THAT(r.page, HasSubstr("<td>question_answered</td><td class=\"n\">4</td>"));
  }
}

// The page fits any width: a viewport for phones, and charts that scale to their box (a viewBox,
// no width of their own); every bar list is HTML.
TEST(EventReport, ThePageScalesToAnyWidth) {
  const Report r = report({kA + kB});
  ASSERT_TRUE(r.ok) << r.errors;
  EXPECT_THAT(r.page, HasSubstr("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"));
  std::size_t charts = 0;
  for (auto at = r.page.find("<svg"); at != std::string::npos; at = r.page.find("<svg", at + 1), ++charts) {
    const std::string tag = r.page.substr(at, r.page.find('>', at) - at);
    EXPECT_THAT(tag, HasSubstr(" viewBox=\"0 0 ")) << tag;
    EXPECT_THAT(tag, Not(HasSubstr(" width="))) << tag;
    EXPECT_THAT(tag, Not(HasSubstr(" height="))) << tag;
  }
  EXPECT_EQ(charts % 2, 0u) << "each chart twice: for a phone and a wider screen";
  EXPECT_GE(charts, 4u);
  EXPECT_THAT(r.page, HasSubstr("@media (max-width:719px)"));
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
  EXPECT_THAT(page.out, HasSubstr(">&lt;script&gt;alert(1)&lt;/script&gt; #1</span>"));
  EXPECT_THAT(page.out, HasSubstr(">Tom &amp; Jerry #2</span>"));
  EXPECT_THAT(page.out, HasSubstr(">O&#39;Neil &quot;Jr&quot; #3</span>"));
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
  EXPECT_THAT(page.out, HasSubstr(" from 2 installs,"));
  EXPECT_THAT(page.out, HasSubstr("<td>question_answered</td><td class=\"n\">4</td>"));
  EXPECT_THAT(page.out, HasSubstr("<td>session_start</td><td class=\"n\">2</td>"));
  // The same seed asks the same two players in both installs: the second was missed twice.
  const std::regex missed(R"(>[^<#]+ #\d+</span><span class="track"><span [^>]*></span></span><span class="note">2 wrong of 2 \(100\.0%\))");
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
