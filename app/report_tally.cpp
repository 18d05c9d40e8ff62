/*
 * Adds up the events of an export, one add() for each line, into the totals the report shows. A
 * line is first matched to its install and dropped if seen before; then it raises the general
 * counts and those of its kind, with answers going to answer(). A wrong answer stays pending on
 * its install until the next answer tells what followed, so an install's lines must come in the
 * order they happened. finish() closes what is still pending and derives daily players and cohorts
 * from each install's days; call it once, after the last add().
 */
#include "app/report_tally.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace app {
namespace {

// Adds `seq` to the runs; false when it is in one already.
bool addSeq(std::vector<std::pair<std::int64_t, std::int64_t>>& runs, std::int64_t seq) {
  // An export reads in order: almost every number extends the last run.
  if (!runs.empty() && runs.back().second + 1 == seq) {
    runs.back().second = seq;
    return true;
  }
  // From here on the runs are sorted, apart from each other and never touching. A number beyond
  // the last run leaves a gap and starts a new one.
  if (runs.empty() || runs.back().second + 1 < seq) {
    runs.emplace_back(seq, seq);
    return true;
  }
  // The first run starting after seq, and the one before it.
  auto next = std::upper_bound(runs.begin(), runs.end(), seq, [](std::int64_t s, const auto& r) { return s < r.first; });
  // The run before is the only one that can hold seq, since the next one starts after it.
  if (next != runs.begin() && std::prev(next)->second >= seq) return false;
  const bool joinsPrev = next != runs.begin() && std::prev(next)->second + 1 == seq;
  const bool joinsNext = next != runs.end() && next->first == seq + 1;
  if (joinsPrev && joinsNext) {
    // With runs 1–4 and 6–9, the number 5 makes them 1–9. The end is copied before the erase,
    // which invalidates `next`.
    std::prev(next)->second = next->second;
    runs.erase(next);
  } else if (joinsPrev) {
    std::prev(next)->second = seq;
  } else if (joinsNext) {
    next->first = seq;
  } else {
    runs.insert(next, {seq, seq});
  }
  return true;
}

// Keeps the days ascending and without duplicates; finish() relies on both, for the first day and
// for its binary search.
void addDay(std::vector<std::int32_t>& days, std::int32_t day) {
  if (!days.empty() && days.back() == day) return;
  if (days.empty() || days.back() < day) {
    days.push_back(day);
    return;
  }
  const auto at = std::lower_bound(days.begin(), days.end(), day);
  if (at == days.end() || *at != day) days.insert(at, day);
}

}  // namespace

// Bounds the map whatever the export holds: once kMostNames names are in, new ones are counted
// together, while known ones keep their own count.
std::size_t& ReportTally::named(std::map<std::string, std::size_t>& counts, const std::string& name) {
  const auto found = counts.find(name);
  if (found != counts.end()) return found->second;
  if (counts.size() < kMostNames) return counts[name];
  return counts["(others)"];
}

int ReportTally::packIndex(const std::string& pack) {
  const auto found = packIndex_.find(pack);
  if (found != packIndex_.end()) return found->second;
  const std::string& kept = packNames.size() < kMostNames ? pack : std::string("(others)");
  const auto [at, added] = packIndex_.emplace(kept, static_cast<int>(packNames.size()));
  // The index is the position in packNames, so both grow together. Later packs past the limit find
  // "(others)" already there and share its index.
  if (added) packNames.push_back(kept);
  return at->second;
}

bool ReportTally::add(const std::string& line, const ReportEvent& e) {
  static const std::string kUnknown = "(unknown)";
  const std::string& key = e.install.empty() ? kUnknown : e.install;
  if (!lastInstall_ || *lastInstallName_ != key) {
    // Lines of one install come one after another: it is looked up once a run of them.
    const auto at = installs.try_emplace(key).first;
    // Both pointers stay good only while `installs` neither moves nor drops its entries.
    lastInstall_ = &at->second;
    lastInstallName_ = &at->first;
  }
  Install* install = lastInstall_;
  // A numbered event is known by its number within its install; one without a number by the hash
  // of its whole line, across all installs.
  const bool fresh = e.seq ? addSeq(install->seqs, *e.seq) : oldLines_.insert(std::hash<std::string>{}(line)).second;
  if (!fresh) {
    ++repeated;
    return false;
  }
  ++events;
  ++named(byName, e.name);
  ++named(versions, e.version.empty() ? kUnknown : e.version);
  ++named(packs, e.pack.empty() ? kUnknown : e.pack);

  // Stays null for an event without a time, which then counts in the totals but on no day.
  DayTally* day = nullptr;
  if (e.day) {
    addDay(install->days, *e.day);
    day = &days[*e.day];
    lastDay = std::max(lastDay, *e.day);
  }
  const std::string& name = e.name;
  if (name == "question_answered") {
    answer(e, *install, day);
  } else if (name == "session_start") {
    ++sessions;
    if (day) ++day->sessions;
  } else if (name == "session_end") {
    ++named(sessionEnds, e.how.empty() ? kUnknown : e.how);
    // Held to seven days before the cast, so a huge value can't overflow the integer.
    if (e.seconds) ++sessionSeconds[static_cast<std::int64_t>(std::min(*e.seconds, 7 * 86400.0))];
  } else if (name == "run_left") {
    ++named(runsLeft, e.how.empty() ? kUnknown : e.how);
    if (e.question) ++questions[*e.question].leftOnScreen;
  } else if (name.rfind("ad_", 0) == 0) {
    const bool request = name == "ad_requested";
    // Requests drop their purpose and so gather in one entry per format.
    std::pair<std::string, std::string> which{e.format.empty() ? kUnknown : e.format, request ? "" : e.purpose};
    if (!ads.count(which) && ads.size() >= kMostNames) which = {"(others)", ""};
    AdTally& ad = ads[which];
    if (request) {
      ++ad.requested;
      if (day) ++day->adsRequested;
    } else if (name == "ad_shown") {
      ++ad.shown;
      if (day) ++day->adsShown;
    } else if (name == "ad_completed") {
      ++ad.completed;
      if (day) ++day->adsCompleted;
    } else if (name == "ad_closed_early") {
      ++ad.closedEarly;
      if (day) ++day->adsClosedEarly;
    }
  }
  return true;
}

void ReportTally::answer(const ReportEvent& e, Install& install, DayTally* day) {
  // Question, correct, player and hints must be set by the time an answer gets here, as they are
  // read without a test.
  const std::int64_t question = *e.question;
  const bool correct = *e.correct;
  ++answers;
  if (correct) ++right;
  // Pack index above, player id below, as the page's labels take it apart; the id has to fit in 32
  // bits.
  PlayerTally& player = players[(std::uint64_t(packIndex(e.pack.empty() ? "(unknown)" : e.pack)) << 32) |
                                std::uint64_t(*e.player)];
  ++player.asked;
  if (correct) ++player.right;
  QuestionTally& q = questions[question];
  ++q.asked;
  if (correct) ++q.right;
  const int hints = static_cast<int>(std::clamp<std::int64_t>(*e.hints, 0, 2));
  ++byHints[hints];
  if (correct) ++rightByHints[hints];
  if (day) {
    ++day->answers;
    day->hints += static_cast<std::size_t>(hints);
  }
  // A day holds 8,640,000 hundredths: any longer answer (1e300 s) counts as that.
  const double seconds = e.seconds.value_or(0);
  // 3.456 seconds becomes 346.
  ++answerCentis[static_cast<std::int64_t>(std::llround(std::min(seconds, 86400.0) * 100))];
  install.maxQuestion = std::max(install.maxQuestion, question);

  // What followed the install's last wrong answer: the same question after a rewarded
  // advertisement (continue), at once (retry), or anything else (the run was left).
  if (install.pendingWrong >= 0) {
    QuestionTally& wrong = questions[install.pendingWrong];
    if (e.shownBy == "continue" || e.shownBy == "retry") {
      ++(e.shownBy == "continue" ? continued : retried);
      ++wrong.resumed;
    } else {
      ++left;
      ++wrong.ended;
    }
    install.pendingWrong = -1;
  }
  // Set only after the earlier one is settled: a wrong answer at 7, retried and wrong again,
  // counts one retry and leaves 7 pending anew.
  if (!correct) install.pendingWrong = question;
}

void ReportTally::finish() {
  for (auto& [name, install] : installs) {
    if (install.pendingWrong >= 0) {
      ++left;
      ++questions[install.pendingWrong].ended;
      install.pendingWrong = -1;
    }
    if (install.days.empty()) continue;
    // The days hold no duplicates, so an install counts once on each.
    for (std::int32_t d : install.days) ++days[d].players;
    Cohort& cohort = cohorts[install.days.front()];
    ++cohort.installs;
    // An install with days 100 and 107 is in cohort 100 and counts as back after 7 days, not after
    // 1.
    for (std::size_t k = 0; k < kRetentionDays.size(); ++k)
      if (std::binary_search(install.days.begin(), install.days.end(), install.days.front() + kRetentionDays[k]))
        ++cohort.back[k];
  }
}

}  // namespace app
