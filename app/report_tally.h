#pragma once
// What the publisher's report counts, added to one event at a time. Everything here grows with
// the installs, the days, the questions and the players, never with the events: a million events
// of a thousand installs take what a thousand events of them do. (Lines of schema 1 and before
// carry no event number, and are told apart by a 64-bit hash of each: those cost 8 bytes and a
// set entry each.)
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/report_event_line.h"

namespace app {

// At most this many different names (of events, versions, packs, advertisement purposes...) are
// told apart; the rest count together under "(others)", so that a file of made-up names stays small.
inline constexpr std::size_t kMostNames = 1000;

struct ReportTally {
  std::size_t lines = 0, events = 0, skipped = 0, repeated = 0;
  std::map<std::string, std::size_t> byName, versions, packs;

  // One install as the report follows it through its events, in the order they were played.
  struct Install {
    std::vector<std::pair<std::int64_t, std::int64_t>> seqs;  // the event numbers seen, as closed runs
    std::vector<std::int32_t> days;                           // the days it was played on, in order
    std::int64_t maxQuestion = 0;                             // the furthest question answered
    std::int64_t pendingWrong = -1;  // the question of a wrong answer whose sequel is not yet read
  };
  std::unordered_map<std::string, Install> installs;

  // Answers.
  std::size_t answers = 0, right = 0;
  struct PlayerTally {
    std::size_t asked = 0, right = 0;
  };
  std::vector<std::string> packNames;  // by the index the players' keys carry
  std::unordered_map<std::uint64_t, PlayerTally> players;  // (pack index << 32) | player id
  struct QuestionTally {
    std::size_t asked = 0, right = 0;
    std::size_t ended = 0, resumed = 0;  // wrong answers after which the run was left / went on
    std::size_t leftOnScreen = 0;        // runs left with it on screen, unanswered
  };
  std::map<std::int64_t, QuestionTally> questions;
  std::array<std::size_t, 3> byHints{}, rightByHints{};
  std::map<std::int64_t, std::size_t> answerCentis;  // time to answer, in hundredths of a second
  std::size_t continued = 0, retried = 0, left = 0;  // what followed each wrong answer

  // Sessions and runs left mid-question.
  std::size_t sessions = 0;
  std::map<std::string, std::size_t> sessionEnds, runsLeft;  // by how
  std::map<std::int64_t, std::size_t> sessionSeconds;        // lengths of the ended sessions

  // Advertisements, by format and purpose (requests have no purpose).
  struct AdTally {
    std::size_t requested = 0, shown = 0, completed = 0, closedEarly = 0;
  };
  std::map<std::pair<std::string, std::string>, AdTally> ads;

  // By day: what was played and shown; `players` (the installs that played that day) comes from
  // the installs' days when the reading is done.
  struct DayTally {
    std::size_t players = 0, sessions = 0, answers = 0, hints = 0;
    std::size_t adsRequested = 0, adsShown = 0, adsCompleted = 0, adsClosedEarly = 0;
  };
  std::map<std::int32_t, DayTally> days;

  // Retention by first day: the installs whose first day it was, and of those, how many played
  // again 1, 7 and 30 days later.
  struct Cohort {
    std::size_t installs = 0;
    std::array<std::size_t, 3> back{};
  };
  static constexpr std::array<int, 3> kRetentionDays{1, 7, 30};
  std::map<std::int32_t, Cohort> cohorts;
  std::int32_t lastDay = 0;  // the latest day of any event: a cohort is measured only that far

  // Counts one event read from `line`; false when it repeats one read before (the same install
  // exported twice, its files both given), which then counts as repeated and nothing else.
  bool add(const std::string& line, const ReportEvent& e);
  // Once every line is read: what followed the last wrong answers, the daily players, retention.
  void finish();

 private:
  void answer(const ReportEvent& e, Install& install, DayTally* day);
  std::size_t& named(std::map<std::string, std::size_t>& counts, const std::string& name);
  int packIndex(const std::string& pack);

  std::unordered_set<std::uint64_t> oldLines_;  // hashes of the lines without an event number
  std::unordered_map<std::string, int> packIndex_;
  const std::string* lastInstallName_ = nullptr;
  Install* lastInstall_ = nullptr;
};

}  // namespace app
