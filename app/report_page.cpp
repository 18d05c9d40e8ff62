/*
 * Turns a tally into one HTML page, written straight to a stream section by section. Page::write()
 * first adds up the player-days that several later sections divide by, then writes the head, the
 * headline figures and the sections in page order. Each section reads the tally without changing
 * it, builds its rows as Bar lists or table cells, and hands lists to barList() or columns(). The
 * tally must have been through finish() before, since daily players, cohorts and the last game
 * overs are settled there. A ratio with nothing to divide by is shown as a dash.
 */
#include "app/report_page.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/html_escape.h"

namespace app {
namespace {

// The text is cut at 63 characters rather than overrun. The decimal sign follows the C locale,
// which has to keep the point: the same text goes into CSS widths and SVG coordinates.
std::string fixed(double v, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

// One part of three gives "33.3%". A whole of zero gives a dash, so "nothing to measure" never
// reads as 0.0%.
std::string percent(std::size_t part, std::size_t whole) {
  return whole ? fixed(100.0 * double(part) / double(whole), 1) + "%" : "–";
}

// A plain ratio to two decimals: 5 over 4 player-days gives "1.25", and no player-days a dash.
std::string perPlayer(std::size_t count, std::size_t playerDays) {
  return playerDays ? fixed(double(count) / double(playerDays), 2) : "–";
}

// Day 0 is 1970-01-01 and day 19723 is 2024-01-01. The calendar work is done by chrono, leap years
// included, with no time zone involved.
std::string dayText(std::int32_t day) {
  const std::chrono::year_month_day ymd{std::chrono::sys_days{std::chrono::days{day}}};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()));
  return text;
}

// A row of a bar list: its label, its length against the longest, and a note after it.
struct Bar {
  // Label and note are plain text: barList() and columnsSvg() escape them on the way out, so a
  // caller that escaped them too would show the entities on the page.
  std::string label;
  double value = 0;
  std::string note;
  double more = 0;  // columns: a second part stacked on the first, in the lighter colour
};

// Bars in HTML: each row's label, bar and note side by side, the label above the bar on a phone.
std::string barList(const std::vector<Bar>& bars, const char* color, double most = 0) {
  if (bars.empty()) return "<p class=\"none\">No data.</p>\n";
  // A caller's `most` is a floor for the scale. With the default 0 the longest bar fills its
  // track; with 100 a list of percentages keeps its true lengths, so 40 fills 40% even when it is
  // the longest.
  for (const Bar& b : bars) most = std::max(most, b.value);
  std::ostringstream html;
  html << "<div class=\"bars\">\n";
  for (const Bar& b : bars) {
    // When all values are zero there is nothing to divide by and each bar gets width 0; the
    // style's min-width still leaves a sliver of it visible.
    const double share = most > 0 ? std::clamp(b.value / most * 100, 0.0, 100.0) : 0;
    html << "<div class=\"row\"><span class=\"label\">" << app_html::escaped(b.label) << "</span><span class=\"track\"><span class=\"fill\" "
         << "style=\"width:" << fixed(share, 1) << "%;background:" << color << "\"></span></span><span class=\"note\">"
         << app_html::escaped(b.note) << "</span></div>\n";
  }
  html << "</div>\n";
  return html.str();
}

// Columns over a range, labelled below every few, as an SVG `width` units wide that scales to its
// box (its text with it).
std::string columnsSvg(const std::vector<Bar>& bars, const char* color, const std::string& axis, int width,
                       const char* moreColor) {
  // The scale has to fit the whole stack, so both parts of a column are added before they are
  // compared.
  double most = 0;
  for (const Bar& b : bars) most = std::max(most, b.value + b.more);
  // The scale: at most five steps of a round whole number (1, 2, 5, 10, 20, 50...).
  double step = 1;
  // For a highest column of 37 the steps 1, 2 and 5 reach only 5, 10 and 25; the next unit gives
  // 10, which reaches 50. The break leaves the inner loop alone, and the outer condition, now
  // false, ends the search.
  for (double unit = 1; most > 5 * step; unit *= 10)
    for (double m : {1.0, 2.0, 5.0}) {
      step = m * unit;
      if (most <= 5 * step) break;
    }
  // 37 at a step of 10 makes four steps, so the axis ends at 40. The tiny subtraction keeps a
  // rounding error just above a whole number from adding a step. At least one step remains when
  // all columns are zero, so `most` is never zero in the divisions below.
  const int steps = std::max(1, static_cast<int>(std::ceil(most / step - 1e-9)));
  most = steps * step;
  // The left margin holds the numbers of the scale; the room below the plot, added in the viewBox,
  // holds the column labels and the axis title.
  const int left = 46, plotH = width < 600 ? 170 : 220, top = 14;
  // Divides by the number of bars, so the list must not be empty; columns() turns an empty one
  // away before it gets here.
  const double colW = double(width - left - 8) / double(bars.size());
  // Labels need about 56 units each. Forty columns on the 960 wide chart are 22.65 units apart, so
  // each third one is labelled; on the 360 wide chart they are 7.65 apart and each eighth one is.
  const std::size_t labelEvery = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(56.0 / colW)));
  std::ostringstream svg;
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " << width << " " << plotH + top + 50 << "\" class=\"chart "
      << (width < 600 ? "narrow" : "wide") << "\" role=\"img\">\n";
  for (int g = 0; g <= steps; ++g) {
    const double v = step * g, y = top + plotH - plotH * g / double(steps);
    svg << "<line x1=\"" << left << "\" x2=\"" << width - 8 << "\" y1=\"" << fixed(y, 1) << "\" y2=\"" << fixed(y, 1)
        << "\" class=\"grid\"/><text x=\"" << left - 6 << "\" y=\"" << fixed(y + 4, 1) << "\" text-anchor=\"end\" class=\"note\">"
        << fixed(v, 0) << "</text>\n";
  }
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const double h = most > 0 ? bars[i].value / most * plotH : 0, x = left + double(i) * colW;
    // The second part is scaled like the first, so the two heights together never exceed the plot.
    const double h2 = most > 0 ? bars[i].more / most * plotH : 0;
    // A title inside a rect is what browsers show on hover. Both parts of a column carry the same
    // one, so it doesn't matter which is pointed at.
    const std::string title = "<title>" + app_html::escaped(bars[i].label + ": " + bars[i].note) + "</title>";
    // Drawn from the top of the first part upwards, hence both heights are taken off the baseline.
    // Without a second part no empty rect is written.
    if (h2 > 0)
      svg << "<rect x=\"" << fixed(x + 0.5, 1) << "\" y=\"" << fixed(top + plotH - h - h2, 1) << "\" width=\""
          << fixed(std::max(colW - 1, 0.5), 1) << "\" height=\"" << fixed(h2, 1) << "\" fill=\"" << moreColor << "\">" << title
          << "</rect>\n";
    // One unit less than the column's width leaves a gap between neighbours; the floor of 0.5
    // keeps very narrow columns visible.
    svg << "<rect x=\"" << fixed(x + 0.5, 1) << "\" y=\"" << fixed(top + plotH - h, 1) << "\" width=\""
        << fixed(std::max(colW - 1, 0.5), 1) << "\" height=\"" << fixed(h, 1) << "\" fill=\"" << color << "\">" << title
        << "</rect>\n";
    if (i % labelEvery == 0)
      svg << "<text x=\"" << fixed(x + colW / 2, 1) << "\" y=\"" << top + plotH + 16
          << "\" text-anchor=\"middle\" class=\"note\">" << app_html::escaped(bars[i].label) << "</text>\n";
  }
  svg << "<text x=\"" << (left + width) / 2 << "\" y=\"" << top + plotH + 40 << "\" text-anchor=\"middle\">" << app_html::escaped(axis)
      << "</text>\n</svg>\n";
  return svg.str();
}

// The columns twice: for a phone's width and for a wider screen.
std::string columns(const std::vector<Bar>& bars, const char* color, const std::string& axis,
                    const char* moreColor = "#9dbbe0") {
  // Also protects columnsSvg(), which divides by the number of bars.
  if (bars.empty()) return "<p class=\"none\">No data.</p>\n";
  // Both drawings are in the page; the style sheet shows one and hides the other, by the classes
  // "wide" and "narrow" that columnsSvg() derives from these widths.
  return columnsSvg(bars, color, axis, 960, moreColor) + columnsSvg(bars, color, axis, 360, moreColor);
}

// Question numbers in at most 40 bins of a round width, whatever numbers a file holds (a hostile
// "question": 999999999 made ten million of them once: gigabytes of memory and of page).
int binWidth(std::int64_t last) {
  // Takes the first width that needs no more than 40 bins, rounding the count up. For 137
  // questions, widths 1 and 2 need 137 and 69 bins, while 5 needs 28 and is chosen. A last number
  // of 0 gives width 1.
  for (int w : {1, 2, 5, 10, 20, 25, 50, 100})
    if ((last + w - 1) / w <= 40) return w;
  std::int64_t width = 100;
  // Goes on through 200, 500, 1000, 2000 and so on. For 50000 the widths 100 to 1000 need 500,
  // 250, 100 and 50 bins; then the unit moves up to 1000 and width 2000 needs 25. The unit moves
  // only once its tenfold has been tried, so no round width is skipped.
  for (std::int64_t unit = 100; (last - 1) / width + 1 > 40;) {
    if (width == unit * 10) unit *= 10;
    width = width < unit * 2 ? unit * 2 : width < unit * 5 ? unit * 5 : unit * 10;
  }
  return static_cast<int>(width);
}

// From 11 with width 5 the label is "11–15"; with width 1 it is the number alone.
std::string binLabel(std::int64_t from, int width) {
  return width == 1 ? std::to_string(from) : std::to_string(from) + "–" + std::to_string(from + width - 1);
}

// A share as a cell tinted by its size (0 white, 100% the full green).
std::string shareCell(std::size_t part, std::size_t whole, bool measured) {
  // `measured` tells a day that the data doesn't reach yet from one on which nobody came back: the
  // first is a grey dash, the second a cell of 0.0%.
  if (!measured || whole == 0) return "<td class=\"n na\">–</td>";
  const double share = double(part) / double(whole);
  // The lightness runs from 97 for no share down to 52 for a full one: 40% takes off 18 and gives
  // 79.
  const int light = 97 - static_cast<int>(std::lround(share * 45));
  return "<td class=\"n\" style=\"background:hsl(140,45%," + std::to_string(light) + "%)\">" + percent(part, whole) + "</td>";
}

// The class names here are the ones written by the functions below, so a rename has to be made in
// both. The rows of a bar list use display:contents, which makes label, track and note cells of
// one shared grid and lines them up across rows. Below 720px the columns marked "more" disappear
// and the narrow drawings replace the wide ones.
constexpr const char* kStyle =
    "*{box-sizing:border-box}\n"
    "body{font-family:sans-serif;margin:0 auto;padding:16px 20px 40px;color:#1b2430;background:#fff;max-width:1040px;"
    "line-height:1.35}\n"
    "h1{font-size:24px;margin:4px 0}h2{font-size:19px;margin:28px 0 4px;border-top:1px solid #d5dbe3;padding-top:14px}\n"
    "h3{font-size:15px;margin:16px 0 4px}\n"
    "p.lead{color:#4b5868;margin:2px 0 10px}p.none{color:#8a94a3}\n"
    "svg.chart{display:block;width:100%;height:auto;margin:6px 0}svg.narrow{display:none;max-width:540px}\n"
    "svg text{font-family:sans-serif;font-size:13px;fill:#1b2430}svg text.note{fill:#4b5868;font-size:12px}\n"
    "svg line.grid{stroke:#e3e8ee}\n"
    ".figures{display:grid;grid-template-columns:repeat(auto-fill,minmax(150px,1fr));gap:8px;margin:12px 0}\n"
    ".figure{background:#f2f5f9;border-radius:6px;padding:8px 12px}\n"
    ".figure b{display:block;font-size:21px}.figure span{color:#4b5868;font-size:12px}\n"
    ".bars{display:grid;grid-template-columns:minmax(6em,15em) minmax(40px,1fr) auto;gap:6px 10px;align-items:center;"
    "margin:8px 0;font-size:14px}.bars .row{display:contents}\n"
    ".bars .label{text-align:right;overflow-wrap:anywhere}.bars .note{color:#4b5868;font-size:13px}\n"
    ".track{display:block;height:14px;background:#eef1f5;border-radius:3px}"
    ".fill{display:block;height:100%;border-radius:3px;min-width:1px}\n"
    ".wrap{overflow-x:auto;margin:6px 0}\n"
    "table{border-collapse:collapse;font-size:13px}td,th{padding:3px 10px 3px 0;text-align:left;white-space:nowrap}"
    "th{color:#4b5868;font-weight:normal;border-bottom:1px solid #d5dbe3;white-space:normal;vertical-align:bottom}td.n,th.n{text-align:right;padding-left:8px}"
    "td.na{color:#a0a8b4}td.l{white-space:normal}\n"
    "@media (max-width:719px){body{padding:12px 12px 32px}svg.wide{display:none}svg.narrow{display:block}"
    ".bars{grid-template-columns:minmax(40px,1fr) auto;gap:2px 10px}.bars .label{grid-column:1/-1;text-align:left;margin-top:4px}"
    ".more{display:none}"
    "h1{font-size:21px}.figure b{font-size:19px}}\n";

// Holds references only, so tally, stream and names must outlive it. It is good for one write(): a
// second would add the daily players onto the sum already in playerDays.
struct Page {
  const ReportTally& t;
  std::ostream& out;
  const PackNames& names;

  std::size_t playerDays = 0;  // installs times the days each played: the sum of the daily players
  // Roster ids are counted within a pack, so the same id may occur in two of them; with more than
  // one pack, labels need the pack to tell them apart.
  bool manyPacks() const { return t.packNames.size() > 1; }

  void figure(const std::string& value, const std::string& what) {
    out << "<div class=\"figure\"><b>" << app_html::escaped(value) << "</b><span>" << app_html::escaped(what) << "</span></div>\n";
  }

  // Takes apart the key that ReportTally::answer() puts together: the pack's index in the upper 32
  // bits, the player's id in the lower. A key of (2 << 32) | 17 is player 17 of packNames[2].
  std::string playerLabel(std::uint64_t key) const {
    const std::string& pack = t.packNames[key >> 32];
    const int id = static_cast<int>(key & 0xFFFFFFFFu);
    std::string name;
    // A pack or id missing from the names is no error: the label then falls back to the id alone.
    if (const auto inPack = names.find(pack); inPack != names.end())
      if (const auto found = inPack->second.find(id); found != inPack->second.end()) name = found->second;
    return (manyPacks() ? pack.substr(0, 6) + " " : "") + (name.empty() ? "" : name + " ") + "#" + std::to_string(id);
  }

  // The overall share of each cohort's installs back after n days, over the cohorts measured that far.
  std::pair<std::size_t, std::size_t> retained(std::size_t k) const {
    // Sums installs over the cohorts and leaves the division to the caller, so a large first day
    // weighs more than a small one. With a last day of 100, the 7-day share takes cohorts up to
    // day 93; younger ones are left out of both sums, as they would pull the share down before
    // their day has come.
    std::size_t back = 0, of = 0;
    for (const auto& [day, c] : t.cohorts)
      if (day + ReportTally::kRetentionDays[k] <= t.lastDay) {
        back += c.back[k];
        of += c.installs;
      }
    return {back, of};
  }

  void write() {
    // Has to come before any output: the figures and the sections on advertisements, hints and
    // sessions all divide by this sum.
    for (const auto& [day, d] : t.days) playerDays += d.players;
    // The last hint group counts two for each question: 10 questions with one hint and 3 with two
    // make 16 hints used.
    std::size_t wrong = t.answers - t.right, hintsUsed = t.byHints[1] + 2 * t.byHints[2];
    std::size_t adsShown = 0;
    for (const auto& [which, a] : t.ads) adsShown += a.shown;
    std::size_t runsLeft = 0;
    for (const auto& [how, n] : t.runsLeft) runsLeft += n;

    out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<title>Pitch Quiz: play report</title>\n<style>\n"
        << kStyle << "</style>\n</head>\n<body>\n<h1>Pitch Quiz: play report</h1>\n";
    out << "<p class=\"lead\">" << t.events << " events from " << t.installs.size()
        << (t.installs.size() == 1 ? " install" : " installs");
    // The map is ordered by day, so its two ends are the first and last days with an event.
    if (!t.days.empty()) out << ", " << dayText(t.days.begin()->first) << " to " << dayText(t.days.rbegin()->first) << " (UTC)";
    out << " (" << t.lines << " lines read";
    if (t.skipped) out << ", " << t.skipped << " left out";
    if (t.repeated) out << ", " << t.repeated << " repeated lines counted once";
    out << ").</p>\n<div class=\"figures\">\n";
    figure(std::to_string(t.installs.size()), "installs");
    // The mean is over the days present in the data; a day without a single event isn't in the map
    // and doesn't lower it.
    figure(t.days.empty() ? "–" : fixed(double(playerDays) / double(t.days.size()), 1), "daily players (mean)");
    for (std::size_t k = 0; k < 3; ++k) {
      const auto [back, of] = retained(k);
      figure(percent(back, of), "D" + std::to_string(ReportTally::kRetentionDays[k]) + " retention");
    }
    figure(std::to_string(t.answers), "questions answered");
    figure(percent(t.right, t.answers), "answered right");
    figure(perPlayer(adsShown, playerDays), "ads shown per daily player");
    figure(perPlayer(hintsUsed, playerDays), "hints used per daily player");
    figure(std::to_string(t.sessions), "sessions");
    // A negative median means no session with a known length. The histogram is in whole seconds,
    // so a median of 90 is shown as 1.5 min.
    figure(median(t.sessionSeconds, 1.0) < 0 ? "–" : fixed(median(t.sessionSeconds, 1.0) / 60, 1) + " min",
           "median session");
    figure(std::to_string(wrong), "wrong answers (game overs)");
    figure(std::to_string(t.left), "runs left at a game over");
    figure(std::to_string(runsLeft), "runs left mid-question");
    // The histogram's keys are hundredths of a second, hence the unit of 0.01. Each answer adds
    // one entry to it, so a count of zero answers is the same as an empty histogram.
    figure(t.answers == 0 ? "–" : fixed(median(t.answerCentis, 0.01), 1) + " s", "median time to answer");
    figure(percent(t.byHints[1] + t.byHints[2], t.answers), "questions with a hint");
    // Continued and retried are both ways of resuming; what is missing to 100% are the runs that
    // were left.
    figure(percent(t.continued + t.retried, wrong), "game overs resumed");
    out << "</div>\n";

    // The sections write to the stream as they are called, so this order is the order on the page.
    retention();
    funnel();
    hardestAndEasiest();
    runEnds(wrong);
    advertisements();
    hints();
    sessions();
    byDay();
    answerTimes();
    counts();
    out << "</body>\n</html>\n";
  }

  // The middle of a histogram of values in units of `unit`: the middle one, or the mean of the
  // two middle ones of an even count; -1 for none.
  static double median(const std::map<std::int64_t, std::size_t>& histogram, double unit) {
    // Works on counts without spreading them out. For {3: 2, 5: 1, 9: 1} there are four values, 3
    // 3 5 9; places 1 and 2 hold 3 and 5, and the median is 4 units.
    std::size_t n = 0;
    for (const auto& [v, count] : histogram) n += count;
    if (n == 0) return -1;
    auto at = [&](std::size_t index) {  // the value at this place in sorted order
      // Walks the values in ascending order and takes off each one's count until the place falls
      // within one: place 2 passes the two 3s, becomes 0 and lands on 5.
      for (const auto& [v, count] : histogram) {
        if (index < count) return double(v);
        index -= count;
      }
      // Not reached for the places asked for below, which are all smaller than n; the lambda still
      // has to return something.
      return 0.0;
    };
    return (n % 2 ? at(n / 2) : (at(n / 2 - 1) + at(n / 2)) / 2) * unit;
  }

  void retention() {
    out << "<h2>Retention by first day</h2>\n<p class=\"lead\">The installs whose first day (UTC) it was, and the share of "
           "them that played again 1, 7 and 30 days later; – until that day is in the data (its last day is "
        << (t.days.empty() ? std::string("–") : dayText(t.lastDay)) << ").</p>\n";
    if (t.cohorts.empty()) {
      out << "<p class=\"none\">No data.</p>\n";
      return;
    }
    constexpr std::size_t kMostRows = 60;
    out << "<div class=\"wrap\"><table>\n<tr><th>first day</th><th class=\"n\">installs</th><th class=\"n\">D1</th>"
           "<th class=\"n\">D7</th><th class=\"n\">D30</th></tr>\n";
    // The map runs from oldest to newest, so passing over the surplus at the front keeps the
    // latest: of 75 cohorts the first 15 are skipped.
    std::size_t skip = t.cohorts.size() > kMostRows ? t.cohorts.size() - kMostRows : 0;
    for (const auto& [day, c] : t.cohorts) {
      if (skip) {
        --skip;
        continue;
      }
      out << "<tr><td>" << dayText(day) << "</td><td class=\"n\">" << c.installs << "</td>";
      // A cohort's cell is measured under the same condition as in retained(), so a column's total
      // covers exactly the cohorts that show a share in it, including those skipped above.
      for (std::size_t k = 0; k < 3; ++k) out << shareCell(c.back[k], c.installs, day + ReportTally::kRetentionDays[k] <= t.lastDay);
      out << "</tr>\n";
    }
    // Counts all installs, also those without a dated event, which belong to no cohort; it can
    // therefore be more than the sum of the rows.
    out << "<tr><td><b>all</b></td><td class=\"n\"><b>" << t.installs.size() << "</b></td>";
    for (std::size_t k = 0; k < 3; ++k) {
      const auto [back, of] = retained(k);
      out << shareCell(back, of, of > 0);
    }
    out << "</tr>\n</table></div>\n";
    if (t.cohorts.size() > kMostRows)
      out << "<p class=\"lead\">The latest " << kMostRows << " of " << t.cohorts.size()
          << " first days; the row of all counts every one.</p>\n";
  }

  void funnel() {
    std::vector<std::int64_t> furthest;  // each install's furthest question answered
    for (const auto& [name, i] : t.installs)
      if (i.maxQuestion >= 1) furthest.push_back(i.maxQuestion);
    // reached() searches by halves and the last element is taken as the maximum below, so both
    // rest on this sort.
    std::sort(furthest.begin(), furthest.end());
    // An install counts at q when its furthest answer is q or beyond. With furthest answers 2, 5,
    // 5, 9 and q = 5 the search stops at the second element, leaving 3 installs.
    auto reached = [&](std::int64_t q) {
      return static_cast<std::size_t>(furthest.end() - std::lower_bound(furthest.begin(), furthest.end(), q));
    };
    out << "<h2>How far players get</h2>\n<p class=\"lead\">The installs that answered each question number at least "
           "once, right or wrong (a bin shows its first), of the "
        << furthest.size() << " that answered one.</p>\n";
    if (furthest.empty()) {
      out << "<p class=\"none\">No data.</p>\n";
      return;
    }
    const std::int64_t last = furthest.back();
    // The width comes from the furthest question, which keeps the loop below to 40 bins or fewer.
    const int width = binWidth(last);
    std::vector<Bar> bins;
    // With width 5 the bins start at 1, 6, 11 and so on, and the bin 6–10 shows how many reached
    // question 6, not an average over the five.
    for (std::int64_t from = 1; from <= last; from += width)
      bins.push_back({binLabel(from, width), double(reached(from)),
                      std::to_string(reached(from)) + " installs reached question " + std::to_string(from)});
    out << columns(bins, "#2f8f83", "question number");
    out << "<div class=\"wrap\"><table>\n<tr><th>question</th><th class=\"n\">installs</th><th class=\"n\">of all</th>"
           "<th class=\"n\">answered right there</th></tr>\n";
    for (std::int64_t q : {1, 2, 3, 5, 10, 20, 30, 50, 100, 200, 300, 500, 750, 1000}) {
      // Rows stop at the furthest question answered, so the table doesn't end in zeros.
      if (q > last) break;
      const auto at = t.questions.find(q);
      // The last column is over answers, not installs: one install may answer the same question
      // number in many runs. A number that nobody answered gives 0 of 0 and so a dash.
      const std::size_t asked = at == t.questions.end() ? 0 : at->second.asked, right = at == t.questions.end() ? 0 : at->second.right;
      out << "<tr><td>" << q << "</td><td class=\"n\">" << reached(q) << "</td><td class=\"n\">"
          << percent(reached(q), furthest.size()) << "</td><td class=\"n\">" << percent(right, asked) << "</td></tr>\n";
    }
    out << "</table></div>\n";
  }

  void hardestAndEasiest() {
    // A question is its player's photo: the players asked often enough to judge (three times, or
    // once while too few have been), by share right.
    std::size_t enough = 3;
    std::vector<std::pair<std::uint64_t, ReportTally::PlayerTally>> judged;
    // Runs twice at most: if three askings leave fewer than two players, the list is built again
    // with one. The test for 1 ends the loop even when that finds nobody.
    for (;;) {
      judged.clear();
      for (const auto& [key, p] : t.players)
        if (p.asked >= enough) judged.emplace_back(key, p);
      if (judged.size() >= 2 || enough == 1) break;
      enough = 1;
    }
    // Never divides by zero, since whoever is in the list was asked at least once.
    auto shareRight = [](const ReportTally::PlayerTally& p) { return double(p.right) / double(p.asked); };
    // The harder first; of two as hard, the one asked more (the surer verdict).
    auto harder = [&](const auto& a, const auto& b) {
      // Equal shares compare equal as doubles, 1 of 2 and 2 of 4 both being 0.5, so the tie rules
      // below do take effect. The key comes last to settle full ties, which gives one tally the
      // same order each time.
      if (shareRight(a.second) != shareRight(b.second)) return shareRight(a.second) < shareRight(b.second);
      if (a.second.asked != b.second.asked) return a.second.asked > b.second.asked;
      return a.first < b.first;
    };
    std::sort(judged.begin(), judged.end(), harder);
    // Half of them at most in each list, so that none is in both.
    const std::size_t show = std::min<std::size_t>(10, judged.size() / 2 + judged.size() % 2);
    std::vector<Bar> hard, easy;
    for (std::size_t i = 0; i < show; ++i) {
      const auto& [key, p] = judged[i];
      // The bar's length is the share wrong here and the share right in the easiest list, so a
      // long bar means a clear verdict in both.
      hard.push_back({playerLabel(key), 100.0 * double(p.asked - p.right) / double(p.asked),
                      std::to_string(p.asked - p.right) + " wrong of " + std::to_string(p.asked) + " (" +
                          percent(p.asked - p.right, p.asked) + ")"});
    }
    // Sorted anew rather than read backwards: among equal shares the player asked more comes first
    // in both lists, and a reversal would put that one last.
    std::vector<std::pair<std::uint64_t, ReportTally::PlayerTally>> rest(judged.begin() + static_cast<std::ptrdiff_t>(show), judged.end());
    std::sort(rest.begin(), rest.end(), [&](const auto& a, const auto& b) {
      if (shareRight(a.second) != shareRight(b.second)) return shareRight(a.second) > shareRight(b.second);
      if (a.second.asked != b.second.asked) return a.second.asked > b.second.asked;
      return a.first < b.first;
    });
    for (std::size_t i = 0; i < std::min<std::size_t>(10, rest.size()); ++i) {
      const auto& [key, p] = rest[i];
      easy.push_back({playerLabel(key), 100.0 * double(p.right) / double(p.asked),
                      std::to_string(p.right) + " right of " + std::to_string(p.asked) + " (" + percent(p.right, p.asked) + ")"});
    }
    out << "<h2>Hardest and easiest questions</h2>\n<p class=\"lead\">Each question is a player's photo: by name (when the "
           "pack is at hand) and roster id"
        << (manyPacks() ? ", with the first digits of the pack id" : "") << ", of the " << judged.size()
        << " players asked at least " << enough << (enough == 1 ? " time" : " times") << ".</p>\n<h3>Hardest (most often wrong)</h3>\n"
        << barList(hard, "#d9534f", 100) << "<h3>Easiest (most often right)</h3>\n" << barList(easy, "#3c9a50", 100);
  }

  void runEnds(std::size_t wrong) {
    // The highest question number with a settled wrong answer; 0 means there was none, and the
    // chart then says there is no data.
    std::int64_t last = 0;
    for (const auto& [q, tally] : t.questions)
      if (tally.ended + tally.resumed > 0) last = std::max(last, q);
    const int width = binWidth(std::max<std::int64_t>(last, 1));
    std::vector<Bar> endBars;
    if (last > 0) {
      // The number of bins is rounded up: 137 questions in fives make 28, and question 137 falls
      // in bin (137 - 1) / 5 = 27, the last one.
      std::vector<std::size_t> ended(static_cast<std::size_t>((last + width - 1) / width), 0), again(ended.size(), 0);
      // Only numbers from 1 to `last` are taken, which keeps the index within the bins.
      for (const auto& [q, tally] : t.questions)
        if (q >= 1 && q <= last) {
          ended[static_cast<std::size_t>((q - 1) / width)] += tally.ended;
          again[static_cast<std::size_t>((q - 1) / width)] += tally.resumed;
        }
      for (std::size_t i = 0; i < ended.size(); ++i)
        endBars.push_back({binLabel(std::int64_t(i) * width + 1, width), double(ended[i]),
                           std::to_string(ended[i]) + " runs ended, " + std::to_string(again[i]) + " resumed", double(again[i])});
    }
    out << "<h2>Where runs end</h2>\n<p class=\"lead\">The question number of every wrong answer after which the run was left "
           "(dark), and of those that were continued or tried again (light), in bins of "
        << width << ".</p>\n" << columns(endBars, "#3a6fb0", "question number");
    // A settled wrong answer is in just one of the three counts, so the shares are parts of one
    // whole.
    out << "<h3>After a game over</h3>\n<p class=\"lead\">What followed each of the " << wrong
        << " wrong answers: the same question again after a rewarded advertisement, at once, or nothing (the run was "
           "left).</p>\n"
        << barList({{"continued (ad)", double(t.continued), std::to_string(t.continued) + " (" + percent(t.continued, wrong) + ")"},
                    {"retried", double(t.retried), std::to_string(t.retried) + " (" + percent(t.retried, wrong) + ")"},
                    {"left", double(t.left), std::to_string(t.left) + " (" + percent(t.left, wrong) + ")"}},
                   "#3c9a50");
    std::size_t runsLeft = 0;
    for (const auto& [how, n] : t.runsLeft) runsLeft += n;
    std::vector<Bar> how;
    // Three known words get a phrase; any other, "(unknown)" and "(others)" included, is shown as
    // it stands.
    for (const auto& [name, n] : t.runsLeft)
      how.push_back({name == "home" ? "went to the menu" : name == "closed" ? "closed the game" : name == "killed" ? "killed (seen at the next start)" : name,
                     double(n), std::to_string(n) + " (" + percent(n, runsLeft) + ")"});
    out << "<h3>Left mid-question</h3>\n<p class=\"lead\">Runs left with a question on screen and unanswered, by how.</p>\n"
        << barList(how, "#8a6d3b");
    // Count first, question second: the sort puts the larger count in front and, among equals, the
    // lower question number.
    std::vector<std::pair<std::size_t, std::int64_t>> most;
    for (const auto& [q, tally] : t.questions)
      if (tally.leftOnScreen) most.emplace_back(tally.leftOnScreen, q);
    std::sort(most.begin(), most.end(), [](const auto& a, const auto& b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
    if (!most.empty()) {
      out << "<p class=\"lead\">Most often left at question";
      for (std::size_t i = 0; i < std::min<std::size_t>(5, most.size()); ++i)
        out << (i ? ", " : " ") << most[i].second << " (" << most[i].first << ")";
      out << ".</p>\n";
    }
  }

  void advertisements() {
    std::map<std::string, std::size_t> requested;
    // Entries without requests are passed over so that they make no zero entry in the map; its
    // being empty can then stand for "none" below.
    for (const auto& [which, a] : t.ads)
      if (a.requested) requested[which.first] += a.requested;
    out << "<h2>Advertisements</h2>\n<p class=\"lead\">Requested of the network:";
    bool first = true;
    for (const auto& [format, n] : requested) {
      out << (first ? " " : ", ") << n << " " << app_html::escaped(format);
      first = false;
    }
    if (requested.empty()) out << " none";
    out << ". Shown, by format and what for, over " << playerDays
        << " daily players (an install counted once each day it played):</p>\n";
    if (t.ads.empty()) {
      out << "<p class=\"none\">No data.</p>\n";
      return;
    }
    out << "<div class=\"wrap\"><table>\n<tr><th>shown</th><th class=\"n\">count</th><th class=\"n\">per daily player</th>"
           "<th class=\"n\">completed</th><th class=\"n more\">of shown</th><th class=\"n\">closed early</th></tr>\n";
    for (const auto& [which, a] : t.ads) {
      // Requests are tallied under an empty purpose, apart from what was shown. Such an entry with
      // requests alone has been told in the paragraph above; one that also has other counts stays,
      // as "(no purpose)".
      if (which.second.empty() && a.shown + a.completed + a.closedEarly == 0) continue;  // requests only
      // Any completion or early close marks the entry as rewarded whatever its format is called.
      // The others get dashes, as a 0 would read like a failure to complete.
      const bool rewarded = a.completed + a.closedEarly > 0 || which.first == "rewarded";
      out << "<tr><td class=\"l\">" << app_html::escaped(which.first) << ", " << app_html::escaped(which.second.empty() ? "(no purpose)" : which.second)
          << "</td><td class=\"n\">" << a.shown << "</td><td class=\"n\">" << perPlayer(a.shown, playerDays)
          << "</td><td class=\"n\">" << (rewarded ? std::to_string(a.completed) : "–") << "</td><td class=\"n more\">"
          << (rewarded ? percent(a.completed, a.shown) : "–") << "</td><td class=\"n\">"
          << (rewarded ? std::to_string(a.closedEarly) : "–") << "</td></tr>\n";
    }
    out << "</table></div>\n";
  }

  void hints() {
    std::vector<Bar> hintBars;
    // Group 2 also holds answers with more than two hints, as answer() clamps them. The first
    // percentage is of all answers, the second of the answers in the group itself.
    for (int h = 0; h < 3; ++h)
      hintBars.push_back({std::to_string(h) + (h == 1 ? " hint" : " hints"), double(t.byHints[h]),
                          std::to_string(t.byHints[h]) + " (" + percent(t.byHints[h], t.answers) + "), " +
                              percent(t.rightByHints[h], t.byHints[h]) + " right"});
    out << "<h2>Hints used</h2>\n<p class=\"lead\">The answered questions by the hints paid for on them (" << perPlayer(t.byHints[1] + 2 * t.byHints[2], playerDays)
        << " hints a daily player), and how often those were answered right.</p>\n"
        << barList(hintBars, "#e0a526");
  }

  void sessions() {
    // Shares are of the ends recorded, not of the sessions started, as the two numbers may differ.
    std::size_t ended = 0;
    for (const auto& [how, n] : t.sessionEnds) ended += n;
    std::vector<Bar> bars;
    for (const auto& [how, n] : t.sessionEnds)
      bars.push_back({how == "quit" ? "closed by the player" : how == "killed" ? "killed (seen at the next start)" : how,
                      double(n), std::to_string(n) + " (" + percent(n, ended) + ")"});
    const double med = median(t.sessionSeconds, 1.0);
    out << "<h2>Sessions</h2>\n<p class=\"lead\">" << t.sessions << " sessions (" << perPlayer(t.sessions, playerDays)
        << " a daily player); of " << ended << " ended, the median lasted " << (med < 0 ? std::string("–") : fixed(med / 60, 1) + " min")
        << ". How they ended:</p>\n" << barList(bars, "#5b7fa6");
  }

  void byDay() {
    out << "<h2>By day</h2>\n<p class=\"lead\">Each UTC day: the installs that played, and what they did (sessions, "
           "hints and the rewarded advertisements' ends on a wider screen).</p>\n";
    if (t.days.empty()) {
      out << "<p class=\"none\">No data.</p>\n";
      return;
    }
    constexpr std::size_t kMostRows = 60;
    // On a phone the first five columns: the day, its players, their answers and advertisements.
    out << "<div class=\"wrap\"><table>\n<tr><th>day</th><th class=\"n\">players</th><th class=\"n more\">sessions</th>"
           "<th class=\"n\">answers</th><th class=\"n more\">hints</th><th class=\"n\">ads shown</th><th class=\"n\">per player</th>"
           "<th class=\"n more\">completed</th><th class=\"n more\">closed early</th></tr>\n";
    // Drops the oldest days first, as the retention table does with its cohorts.
    std::size_t skip = t.days.size() > kMostRows ? t.days.size() - kMostRows : 0;
    for (const auto& [day, d] : t.days) {
      if (skip) {
        --skip;
        continue;
      }
      // The advertisements per player are divided by that day's own players, unlike the figures at
      // the top, which use the sum over all days.
      out << "<tr><td>" << dayText(day) << "</td><td class=\"n\">" << d.players << "</td><td class=\"n more\">" << d.sessions
          << "</td><td class=\"n\">" << d.answers << "</td><td class=\"n more\">" << d.hints << "</td><td class=\"n\">" << d.adsShown
          << "</td><td class=\"n\">" << perPlayer(d.adsShown, d.players) << "</td><td class=\"n more\">" << d.adsCompleted
          << "</td><td class=\"n more\">" << d.adsClosedEarly << "</td></tr>\n";
    }
    out << "</table></div>\n";
    if (t.days.size() > kMostRows) out << "<p class=\"lead\">The latest " << kMostRows << " of " << t.days.size() << " days.</p>\n";
  }

  void answerTimes() {
    std::vector<Bar> timeBars;
    if (t.answers) {
      std::vector<std::size_t> bins(21, 0);  // whole seconds up to 20, and one bin beyond
      // Whole-number division puts 1234 hundredths in bin 12; 4500 would be 45 and is held to the
      // last bin, 20.
      for (const auto& [centis, n] : t.answerCentis) bins[static_cast<std::size_t>(std::min<std::int64_t>(20, centis / 100))] += n;
      while (bins.size() > 5 && bins.back() == 0) bins.pop_back();
      // Empty bins at the end have been removed by now, down to five, so the chart ends at the
      // slowest answers there are.
      for (std::size_t i = 0; i < bins.size(); ++i)
        timeBars.push_back({i < 20 ? std::to_string(i) + "–" + std::to_string(i + 1) : "20+", double(bins[i]),
                            std::to_string(bins[i]) + " answers"});
    }
    out << "<h2>Time to answer</h2>\n<p class=\"lead\">Seconds from the question on screen to the tap.</p>\n"
        << columns(timeBars, "#7a5cb8", "seconds");
  }

  // Names, versions and packs are text from the export and are escaped here like any other; the
  // maps give them in alphabetical order.
  void counts() {
    out << "<h2>Events</h2>\n<div class=\"wrap\"><table>\n<tr><th>event</th><th class=\"n\">count</th></tr>\n";
    for (const auto& [name, n] : t.byName) out << "<tr><td>" << app_html::escaped(name) << "</td><td class=\"n\">" << n << "</td></tr>\n";
    out << "</table></div>\n<h2>Versions and packs</h2>\n<div class=\"wrap\"><table>\n";
    for (const auto& [version, n] : t.versions)
      out << "<tr><td>version " << app_html::escaped(version) << "</td><td class=\"n\">" << n << " events</td></tr>\n";
    for (const auto& [pack, n] : t.packs)
      out << "<tr><td>pack " << app_html::escaped(pack) << "</td><td class=\"n\">" << n << " events</td></tr>\n";
    out << "</table></div>\n";
  }
};

}  // namespace

// Takes a tally on which finish() has been called. The Page lives for this one call, so its
// references need last no longer; write errors are left in the stream's state for the caller.
void writeReportPage(const ReportTally& tally, std::ostream& out, const PackNames& names) {
  Page{tally, out, names}.write();
}

}  // namespace app
