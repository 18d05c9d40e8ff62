#pragma once
// The publisher's report as one self-contained HTML page: retention by first day, how far players
// get, the hardest and easiest questions, where and how runs end, advertisements and hints per
// daily player, sessions, answer times and the counts of every event. Bars are HTML, column charts
// SVG drawn twice (for a phone's width and a wider screen, chosen by a media query): the page reads
// at any width, with no script, no font or picture from elsewhere.
#include <ostream>

#include "app/event_report.h"
#include "app/report_tally.h"

namespace app {

void writeReportPage(const ReportTally& tally, std::ostream& out, const PackNames& names);

}  // namespace app
