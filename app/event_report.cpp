#include "app/event_report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>

#include "app/data_paths.h"
#include "core/content_file.h"
#include "platform/local/local_analytics.h"
#include "progress/pack_id.h"
#include "progress/roster_pack.h"

namespace app {
namespace {

using nlohmann::json;

// One answered question, as its event says it.
struct Answer {
  std::string install;
  std::string pack;
  int player = 0;
  int question = 0;
  bool correct = false;
  int hints = 0;
  double seconds = 0;
  std::string shownBy;
};

struct Tally {
  std::size_t lines = 0, events = 0, skipped = 0, repeated = 0;
  std::set<std::string> seen;  // every event line read: an install exported twice counts once
  std::map<std::string, std::size_t> byName, installs, versions, packs;
  std::vector<Answer> answers;  // in file order: within an install, the order play happened
};

std::string escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string fixed(double v, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

std::string percent(std::size_t part, std::size_t whole) {
  return whole ? fixed(100.0 * double(part) / double(whole), 1) + "%" : "–";
}

std::string textOf(const json& line, const char* key) {
  auto it = line.find(key);
  return it != line.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A parameter given as decimal text (all parameters are text): nothing when it is not one.
std::optional<long> intParam(const json& params, const char* key) {
  const std::string text = textOf(params, key);
  if (text.empty() || text.size() > 9) return std::nullopt;
  long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

// Why a line is not an event of a schema this report reads, or "" when it is one.
std::string readLine(const std::string& text, Tally& tally) {
  json line = json::parse(text, nullptr, false);
  if (line.is_discarded()) return "not JSON";
  if (!line.is_object()) return "not a JSON object";
  int schema = 0;  // lines of the first exports carry no schema: time, name, params
  if (auto it = line.find("schema"); it != line.end()) {
    if (!it->is_number_integer()) return "\"schema\" is not a whole number";
    schema = it->get<int>();
  }
  if (schema < 0 || schema > platform_local::kExportSchema)
    return "schema " + std::to_string(schema) + " is newer than this report reads (" +
           std::to_string(platform_local::kExportSchema) + ")";
  const std::string name = textOf(line, "name");
  if (name.empty()) return "no event name";
  // Read where it is: a copy of a deeply nested value would recurse as deep as it nests.
  static const json kNoParams = json::object();
  const auto paramsAt = line.find("params");
  const json& params = paramsAt != line.end() && paramsAt->is_object() ? *paramsAt : kNoParams;
  const std::string install = textOf(line, "install").empty() ? "(unknown)" : textOf(line, "install");
  const std::string pack = textOf(line, "pack").empty() ? "(unknown)" : textOf(line, "pack");
  const std::string version = textOf(line, "version").empty() ? "(unknown)" : textOf(line, "version");
  std::optional<Answer> answer;
  if (name == "question_answered") {
    const auto player = intParam(params, "player"), question = intParam(params, "question"),
               hints = intParam(params, "hints");
    const std::string correct = textOf(params, "correct");
    if (!player || !question || !hints || (correct != "true" && correct != "false"))
      return "a question_answered event without a player, question, hints or correct";
    Answer& a = answer.emplace();
    a.install = install;
    a.pack = pack;
    a.player = static_cast<int>(*player);
    a.question = static_cast<int>(*question);
    a.hints = static_cast<int>(*hints);
    a.correct = correct == "true";
    a.seconds = std::strtod(textOf(params, "seconds").c_str(), nullptr);
    if (!std::isfinite(a.seconds) || a.seconds < 0) a.seconds = 0;
    a.shownBy = textOf(params, "shown_by");
  }
  ++tally.events;
  ++tally.byName[name];
  ++tally.installs[install];
  ++tally.versions[version];
  ++tally.packs[pack];
  if (answer) tally.answers.push_back(std::move(*answer));
  return "";
}

// Bars drawn left to right, one a row, each with its label and a note after it.
struct Bar {
  std::string label;
  double value = 0;
  std::string note;
  double more = 0;  // columns: a second part stacked on the first, in the lighter colour
};

std::string horizontalBars(const std::vector<Bar>& bars, const char* color) {
  if (bars.empty()) return "<p class=\"none\">No data.</p>\n";
  double most = 0;
  for (const Bar& b : bars) most = std::max(most, b.value);
  const int row = 26, labelW = 260, barW = 480, noteW = 260, height = row * static_cast<int>(bars.size()) + 8;
  std::ostringstream svg;
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << labelW + barW + noteW << "\" height=\"" << height
      << "\" role=\"img\">\n";
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const Bar& b = bars[i];
    const int y = static_cast<int>(i) * row + 4;
    const double w = most > 0 ? b.value / most * barW : 0;
    svg << "<text x=\"" << labelW - 8 << "\" y=\"" << y + 17 << "\" text-anchor=\"end\">" << escape(b.label) << "</text>"
        << "<rect x=\"" << labelW << "\" y=\"" << y + 3 << "\" width=\"" << fixed(std::max(w, 1.0), 1)
        << "\" height=\"" << row - 8 << "\" fill=\"" << color << "\"/>"
        << "<text x=\"" << labelW + w + 6 << "\" y=\"" << y + 17 << "\" class=\"note\">" << escape(b.note) << "</text>\n";
  }
  svg << "</svg>\n";
  return svg.str();
}

// Columns over a range, labelled below every few columns.
std::string columns(const std::vector<Bar>& bars, const char* color, const std::string& axis,
                    const char* moreColor = "#9dbbe0") {
  if (bars.empty()) return "<p class=\"none\">No data.</p>\n";
  double most = 0;
  for (const Bar& b : bars) most = std::max(most, b.value + b.more);
  // The scale: at most five steps of a round whole number (1, 2, 5, 10, 20, 50...).
  double step = 1;
  for (double unit = 1; most > 5 * step; unit *= 10)
    for (double m : {1.0, 2.0, 5.0}) {
      step = m * unit;
      if (most <= 5 * step) break;
    }
  const int steps = std::max(1, static_cast<int>(std::ceil(most / step - 1e-9)));
  most = steps * step;
  const int left = 50, plotH = 220, width = 980, top = 14;
  const double colW = double(width - left - 10) / bars.size();
  const std::size_t labelEvery = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(60.0 / colW)));
  std::ostringstream svg;
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << plotH + top + 50
      << "\" role=\"img\">\n";
  // A grid line at every step, with its value.
  for (int g = 0; g <= steps; ++g) {
    const double v = step * g, y = top + plotH - plotH * g / double(steps);
    svg << "<line x1=\"" << left << "\" x2=\"" << width - 10 << "\" y1=\"" << fixed(y, 1) << "\" y2=\"" << fixed(y, 1)
        << "\" class=\"grid\"/><text x=\"" << left - 6 << "\" y=\"" << fixed(y + 4, 1) << "\" text-anchor=\"end\" class=\"note\">"
        << fixed(v, 0) << "</text>\n";
  }
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const double h = most > 0 ? bars[i].value / most * plotH : 0, x = left + i * colW;
    const double h2 = most > 0 ? bars[i].more / most * plotH : 0;
    if (h2 > 0)
      svg << "<rect x=\"" << fixed(x + 1, 1) << "\" y=\"" << fixed(top + plotH - h - h2, 1) << "\" width=\""
          << fixed(std::max(colW - 2, 1.0), 1) << "\" height=\"" << fixed(h2, 1) << "\" fill=\"" << moreColor
          << "\"><title>" << escape(bars[i].label + ": " + bars[i].note) << "</title></rect>\n";
    svg << "<rect x=\"" << fixed(x + 1, 1) << "\" y=\"" << fixed(top + plotH - h, 1) << "\" width=\""
        << fixed(std::max(colW - 2, 1.0), 1) << "\" height=\"" << fixed(h, 1) << "\" fill=\"" << color << "\"><title>"
        << escape(bars[i].label + ": " + bars[i].note) << "</title></rect>\n";
    if (i % labelEvery == 0)
      svg << "<text x=\"" << fixed(x + colW / 2, 1) << "\" y=\"" << top + plotH + 16 << "\" text-anchor=\"middle\" class=\"note\">"
          << escape(bars[i].label) << "</text>\n";
  }
  svg << "<text x=\"" << (left + width) / 2 << "\" y=\"" << top + plotH + 40 << "\" text-anchor=\"middle\">" << escape(axis)
      << "</text>\n</svg>\n";
  return svg.str();
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void writePage(const Tally& t, std::ostream& out, const PackNames& names) {
  const auto& answers = t.answers;
  std::size_t correct = 0, wrong = 0;
  std::vector<double> seconds;
  for (const Answer& a : answers) {
    (a.correct ? correct : wrong) += 1;
    seconds.push_back(a.seconds);
  }
  const bool manyPacks = t.packs.size() > 1;

  // Players most often answered wrong.
  struct PlayerTally {
    std::size_t wrong = 0, asked = 0;
  };
  std::map<std::pair<std::string, int>, PlayerTally> players;
  for (const Answer& a : answers) {
    PlayerTally& p = players[{a.pack, a.player}];
    ++p.asked;
    if (!a.correct) ++p.wrong;
  }
  std::vector<std::pair<std::pair<std::string, int>, PlayerTally>> hard(players.begin(), players.end());
  hard.erase(std::remove_if(hard.begin(), hard.end(), [](const auto& p) { return p.second.wrong == 0; }), hard.end());
  std::stable_sort(hard.begin(), hard.end(), [](const auto& a, const auto& b) {
    if (a.second.wrong != b.second.wrong) return a.second.wrong > b.second.wrong;
    return a.second.wrong * b.second.asked > b.second.wrong * a.second.asked;  // the higher share first
  });
  if (hard.size() > 20) hard.resize(20);
  std::vector<Bar> hardBars;
  auto nameOf = [&](const std::string& pack, int id) -> std::string {
    const auto inPack = names.find(pack);
    if (inPack == names.end()) return "";
    const auto found = inPack->second.find(id);
    return found == inPack->second.end() ? "" : found->second;
  };
  for (const auto& [key, p] : hard) {
    const std::string name = nameOf(key.first, key.second);
    hardBars.push_back({(manyPacks ? key.first.substr(0, 6) + " " : "") + (name.empty() ? "" : name + " ") + "#" +
                            std::to_string(key.second),
                        double(p.wrong), std::to_string(p.wrong) + " wrong of " + std::to_string(p.asked) + " (" +
                                             percent(p.wrong, p.asked) + ")"});
  }

  // What followed each wrong answer in the same install: the same question after a rewarded
  // advertisement (continue), at once (retry), or anything else (the run was left).
  std::size_t continued = 0, retried = 0, left = 0;
  std::set<const Answer*> resumed;
  std::map<std::string, std::vector<const Answer*>> byInstall;
  for (const Answer& a : answers) byInstall[a.install].push_back(&a);
  for (const auto& [install, list] : byInstall)
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (list[i]->correct) continue;
      const Answer* next = i + 1 < list.size() ? list[i + 1] : nullptr;
      if (next && next->shownBy == "continue") {
        ++continued;
        resumed.insert(list[i]);
      } else if (next && next->shownBy == "retry") {
        ++retried;
        resumed.insert(list[i]);
      } else {
        ++left;
      }
    }
  const std::vector<Bar> goBars = {
      {"continued (ad)", double(continued), std::to_string(continued) + " (" + percent(continued, wrong) + ")"},
      {"retried", double(retried), std::to_string(retried) + " (" + percent(retried, wrong) + ")"},
      {"left", double(left), std::to_string(left) + " (" + percent(left, wrong) + ")"}};

  // Where runs end: the question number of each wrong answer after which the run was left, with
  // the wrong answers that were resumed stacked above, in bins of a round width.
  int last = 0;
  for (const Answer& a : answers)
    if (!a.correct) last = std::max(last, a.question);
  // At most 40 bins, whatever question numbers a file holds (a hostile "question": "999999999"
  // made ten million of them: gigabytes of memory and of page).
  int width = 1;
  for (int w : {1, 2, 5, 10, 20, 25, 50, 100})
    if ((last + w - 1) / w <= 40) {
      width = w;
      break;
    }
  for (int unit = 100; (last - 1) / width + 1 > 40;) {
    if (width == unit * 10) unit *= 10;
    width = width < unit * 2 ? unit * 2 : width < unit * 5 ? unit * 5 : unit * 10;
  }
  std::vector<Bar> endBars;
  if (last > 0) {
    std::vector<std::size_t> ended((last + width - 1) / width, 0), again(ended.size(), 0);
    for (const Answer& a : answers)
      if (!a.correct && a.question >= 1) ++(resumed.count(&a) ? again : ended)[(a.question - 1) / width];
    for (std::size_t i = 0; i < ended.size(); ++i) {
      const int from = static_cast<int>(i) * width + 1, to = from + width - 1;
      endBars.push_back({width == 1 ? std::to_string(from) : std::to_string(from) + "–" + std::to_string(to),
                         double(ended[i]), std::to_string(ended[i]) + " runs ended, " + std::to_string(again[i]) + " resumed",
                         double(again[i])});
    }
  }

  // Hints: how many a question used, and how often such a question was answered right.
  std::size_t byHints[3] = {}, rightByHints[3] = {};
  for (const Answer& a : answers) {
    const int h = std::clamp(a.hints, 0, 2);
    ++byHints[h];
    if (a.correct) ++rightByHints[h];
  }
  std::vector<Bar> hintBars;
  for (int h = 0; h < 3; ++h)
    hintBars.push_back({std::to_string(h) + (h == 1 ? " hint" : " hints"), double(byHints[h]),
                        std::to_string(byHints[h]) + " questions (" + percent(byHints[h], answers.size()) + "), " +
                            percent(rightByHints[h], byHints[h]) + " right"});

  // Seconds to answer, in whole seconds up to 20 and one bin beyond.
  std::vector<Bar> timeBars;
  if (!answers.empty()) {
    std::vector<std::size_t> bins(21, 0);
    for (double s : seconds) ++bins[static_cast<std::size_t>(std::min(20.0, s))];  // 1e300 fits no size_t
    while (bins.size() > 5 && bins.back() == 0) bins.pop_back();
    for (std::size_t i = 0; i < bins.size(); ++i)
      timeBars.push_back({i < 20 ? std::to_string(i) + "–" + std::to_string(i + 1) : "20+", double(bins[i]),
                          std::to_string(bins[i]) + " answers"});
  }

  out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Pitch Quiz: play report</title>\n"
         "<style>\n"
         "body{font-family:sans-serif;margin:24px 32px;color:#1b2430;background:#fff;max-width:1040px}\n"
         "h1{font-size:26px;margin:0 0 4px}h2{font-size:19px;margin:28px 0 4px;border-top:1px solid #d5dbe3;padding-top:14px}\n"
         "p.lead{color:#4b5868;margin:2px 0 10px}p.none{color:#8a94a3}\n"
         "svg text{font-family:sans-serif;font-size:13px;fill:#1b2430}svg text.note{fill:#4b5868;font-size:12px}\n"
         "svg line.grid{stroke:#e3e8ee}\n"
         ".figures{display:flex;flex-wrap:wrap;gap:10px;margin:12px 0}\n"
         ".figure{background:#f2f5f9;border-radius:6px;padding:8px 14px;min-width:120px}\n"
         ".figure b{display:block;font-size:22px}.figure span{color:#4b5868;font-size:12px}\n"
         "table{border-collapse:collapse;font-size:13px}td,th{padding:3px 12px 3px 0;text-align:left}"
         "td.n{text-align:right}\n"
         "</style>\n</head>\n<body>\n<h1>Pitch Quiz: play report</h1>\n";
  out << "<p class=\"lead\">" << t.events << " events from " << t.installs.size()
      << (t.installs.size() == 1 ? " install" : " installs") << " (" << t.lines << " lines read";
  if (t.skipped) out << ", " << t.skipped << " left out";
  if (t.repeated) out << ", " << t.repeated << " repeated lines counted once";
  out << ").</p>\n<div class=\"figures\">\n";
  auto figure = [&](const std::string& value, const std::string& what) {
    out << "<div class=\"figure\"><b>" << escape(value) << "</b><span>" << escape(what) << "</span></div>\n";
  };
  figure(std::to_string(t.installs.size()), "installs");
  figure(std::to_string(answers.size()), "questions answered");
  figure(percent(correct, answers.size()), "answered right");
  figure(std::to_string(wrong), "wrong answers (game overs)");
  figure(std::to_string(left), "runs left at a game over");
  figure(answers.empty() ? "–" : fixed(median(seconds), 1) + " s", "median time to answer");
  figure(percent(byHints[1] + byHints[2], answers.size()), "questions with a hint");
  figure(percent(continued + retried, wrong), "game overs resumed");
  out << "</div>\n";

  out << "<h2>Players most often answered wrong</h2>\n<p class=\"lead\">By name (when the pack is at hand) and roster id"
      << (manyPacks ? ", with the first digits of the pack id" : "") << "; the share is of the times each was asked.</p>\n"
      << horizontalBars(hardBars, "#d9534f");
  out << "<h2>Where runs end</h2>\n<p class=\"lead\">The question number of every wrong answer after which the run was left (dark), "
         "and of those that were continued or tried again (light), in bins of " << width << ".</p>\n" << columns(endBars, "#3a6fb0", "question number");
  out << "<h2>Hint use</h2>\n<p class=\"lead\">Hints paid for on each answered question, and how often those were "
         "answered right.</p>\n" << horizontalBars(hintBars, "#e0a526");
  out << "<h2>Continue use</h2>\n<p class=\"lead\">What followed each of the " << wrong
      << " wrong answers: the same question again after a rewarded advertisement, at once, or nothing (the run "
         "was left).</p>\n" << horizontalBars(goBars, "#3c9a50");
  out << "<h2>Time to answer</h2>\n<p class=\"lead\">Seconds from the question on screen to the tap.</p>\n"
      << columns(timeBars, "#7a5cb8", "seconds");

  out << "<h2>Events</h2>\n<table>\n<tr><th>event</th><th>count</th></tr>\n";
  for (const auto& [name, n] : t.byName) out << "<tr><td>" << escape(name) << "</td><td class=\"n\">" << n << "</td></tr>\n";
  out << "</table>\n<h2>Versions and packs</h2>\n<table>\n";
  for (const auto& [version, n] : t.versions)
    out << "<tr><td>version " << escape(version) << "</td><td class=\"n\">" << n << " events</td></tr>\n";
  for (const auto& [pack, n] : t.packs)
    out << "<tr><td>pack " << escape(pack) << "</td><td class=\"n\">" << n << " events</td></tr>\n";
  out << "</table>\n</body>\n</html>\n";
}

// An exported event is a few hundred bytes; a line past this is no event of ours, and is skipped
// without being held (one huge line would otherwise take as much memory as the file is long).
constexpr std::size_t kMostLineBytes = 4u << 20;

// The next line of `in` into `line`, without its end; false at the end of the stream. A line
// longer than kMostLineBytes is read past and given back empty with `tooLong` set.
bool nextLine(std::istream& in, std::string& line, bool& tooLong) {
  line.clear();
  tooLong = false;
  std::streambuf* buf = in.rdbuf();
  bool any = false;
  for (int c; (c = buf ? buf->sbumpc() : std::char_traits<char>::eof()) != std::char_traits<char>::eof();) {
    any = true;
    if (c == '\n') return true;
    if (tooLong) continue;
    if (line.size() == kMostLineBytes) {
      tooLong = true;
      std::string().swap(line);
      continue;
    }
    line.push_back(static_cast<char>(c));
  }
  return any;
}

// Reads a descriptor through a buffer, no further than `limit` bytes when there is one: a regular
// file no further than the size it had when it was opened, so that one written to for ever ends.
class FdReader final : public std::streambuf {
 public:
  FdReader(int fd, bool owned, std::optional<std::uint64_t> limit) : fd_(fd), owned_(owned), limit_(limit) {}
  ~FdReader() override {
    if (owned_) ::close(fd_);
  }
  FdReader(const FdReader&) = delete;
  FdReader& operator=(const FdReader&) = delete;
  int error() const { return error_; }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    std::size_t want = sizeof buffer_;
    if (limit_) want = static_cast<std::size_t>(std::min<std::uint64_t>(want, *limit_ - taken_));
    if (want == 0) return traits_type::eof();
    ssize_t n;
    do n = ::read(fd_, buffer_, want);
    while (n < 0 && errno == EINTR);
    if (n <= 0) {
      if (n < 0) error_ = errno;
      return traits_type::eof();
    }
    taken_ += static_cast<std::uint64_t>(n);
    setg(buffer_, buffer_, buffer_ + n);
    return traits_type::to_int_type(*gptr());
  }

 private:
  int fd_;
  bool owned_;
  std::optional<std::uint64_t> limit_;
  std::uint64_t taken_ = 0;
  int error_ = 0;
  char buffer_[1 << 16];
};

// An events file is a regular file: a FIFO with no writer would hold the report for ever, and a
// device such as /dev/zero never ends. Looked at before it is opened (opening a FIFO waits for a
// writer) and again once open, without waiting, in case it was swapped in between. The
// descriptor, or -1 with the message in `why`; `size` is how much of it there is to read.
int openEventsFile(const std::string& path, std::uint64_t& size, std::string& why) {
  const core::ContentFile look = core::probeContentFile(path, std::numeric_limits<std::size_t>::max());
  auto refuse = [&](const std::string& problem) {
    why = "pitchquiz: the events file " + path + " " + problem;
    return -1;
  };
  auto notAFile = [&](mode_t mode) {
    return refuse(S_ISDIR(mode) ? "is a folder"
                                : (S_ISFIFO(mode) ? "is a FIFO" : S_ISSOCK(mode) ? "is a socket" : "is a device") +
                                      std::string(", not a regular file (- reads events from standard input, a pipe too)"));
  };
  if (look.fault == core::ContentFile::Fault::notRegular) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return notAFile(st.st_mode);
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    why = "pitchquiz: cannot open the events file " + path + " (" + std::strerror(errno) + ")";
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const mode_t mode = st.st_mode;
    ::close(fd);
    return notAFile(mode);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  size = static_cast<std::uint64_t>(st.st_size);
  return fd;
}

}  // namespace

bool writeEventReport(const std::vector<ReportInput>& inputs, std::ostream& out, std::ostream& errors,
                      const PackNames& names) {
  Tally tally;
  for (const ReportInput& input : inputs) {
    std::unique_ptr<FdReader> reader;
    std::optional<std::istream> file;
    std::istream* in = input.in;
    if (!in) {
      std::uint64_t size = 0;
      std::string why;
      const int fd = openEventsFile(input.path, size, why);
      if (fd < 0) {
        errors << why << "\n";
        return false;
      }
      reader = std::make_unique<FdReader>(fd, true, size);
      in = &file.emplace(reader.get());
    }
    std::size_t lineNo = 0, told = 0;
    std::string line;
    for (bool tooLong = false; nextLine(*in, line, tooLong);) {
      ++lineNo;
      if (tooLong) {
        ++tally.lines;
        ++tally.skipped;
        if (++told <= 5)
          errors << "pitchquiz: " << input.name << ":" << lineNo << ": left out: longer than "
                 << (kMostLineBytes >> 20) << " MiB, no exported event\n";
        continue;
      }
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      ++tally.lines;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!tally.seen.insert(line).second) {
        ++tally.repeated;
        continue;
      }
      const std::string why = readLine(line, tally);
      if (why.empty()) continue;
      ++tally.skipped;
      if (++told <= 5) errors << "pitchquiz: " << input.name << ":" << lineNo << ": left out: " << why << "\n";
    }
    if (told > 5) errors << "pitchquiz: " << input.name << ": " << told - 5 << " more lines left out\n";
    if (const FdReader* fd = reader ? reader.get() : dynamic_cast<const FdReader*>(in->rdbuf()); fd && fd->error()) {
      errors << "pitchquiz: cannot read " << input.name << " (" << std::strerror(fd->error()) << ")\n";
      return false;
    }
  }
  if (tally.events == 0) {
    errors << "pitchquiz: no analytics events to report on\n";
    return false;
  }
  writePage(tally, out, names);
  if (!out.flush()) {  // a full disk: no page, whatever was written of it
    errors << "pitchquiz: cannot write the report (the output refused it)\n";
    return false;
  }
  return true;
}

int runEventReport(const std::vector<std::string>& files, const std::string& packDir) {
  PackNames names;
  for (const std::string& dir : {gameData().content, packDir}) {
    if (dir.empty()) continue;
    const core::ContentFile roster = core::readContentFile(dir + "/roster.tsv", core::kMaxRosterBytes);
    if (!roster.ok()) continue;
    const progress::RosterCheck check = progress::checkRoster(roster.bytes);
    auto& byId = names[progress::packId(check.players)];
    for (const footballPlayer& p : check.players) byId[p.id] = p.name;
  }
  std::vector<ReportInput> inputs;
  std::unique_ptr<FdReader> stdinReader;
  std::optional<std::istream> stdinStream;
  for (const std::string& file : files) {
    if (file == "-") {
      if (!stdinStream) {
        // A pipe or a terminal ends when its writer says so; a file where it ended when the report
        // began; a device (/dev/zero) would never end, and is refused.
        struct stat st {};
        std::optional<std::uint64_t> limit;
        if (::fstat(STDIN_FILENO, &st) != 0) {
          std::cerr << "pitchquiz: cannot read standard input (" << std::strerror(errno) << ")\n";
          return 1;
        }
        if (S_ISREG(st.st_mode)) {
          const off_t at = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
          limit = static_cast<std::uint64_t>(st.st_size > at && at >= 0 ? st.st_size - at : 0);
        } else if (!S_ISFIFO(st.st_mode) && !S_ISSOCK(st.st_mode) && !::isatty(STDIN_FILENO)) {
          std::cerr << "pitchquiz: standard input is " << (S_ISDIR(st.st_mode) ? "a folder" : "a device")
                    << ", not a file or a pipe of exported events\n";
          return 1;
        }
        stdinReader = std::make_unique<FdReader>(STDIN_FILENO, false, limit);
        stdinStream.emplace(stdinReader.get());
      }
      inputs.push_back({"standard input", &*stdinStream, {}});
      continue;
    }
    // Each is opened here to say at once what cannot be read, then let go of: held open all
    // together, more files than the process may open (1024 by default) failed the report.
    std::uint64_t size = 0;
    std::string why;
    const int fd = openEventsFile(file, size, why);
    if (fd < 0) {
      std::cerr << why << "\n";
      return 1;
    }
    ::close(fd);
    inputs.push_back({file, nullptr, file});
  }
  return writeEventReport(inputs, std::cout, std::cerr, names) ? 0 : 1;
}

}  // namespace app
