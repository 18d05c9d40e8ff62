#pragma once
// Whole runs of the game screen through the headless driver: the trace's times are the moments a
// player sees.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/sqlite/sqlite_store.h"
#include "tests/app/headless_run.h"

namespace quiz_test {

using app_test::RunResult;
using app_test::TempDir;
using app_test::TraceLine;

// From launch to the game screen: the splash hands over at 2 s, then the menu's start button.
inline const std::string kEnterGame = "advance 2.1\ntap ButtonStart\n";
// After entering: the first frame of the game scene, then the 1.0 s reveal.
inline const std::string kFirstQuestion = kEnterGame + "advance 1.1\n";

inline long long ms(const std::string& t) { return std::llround(std::stod(t) * 1000); }

// Time in ms of the first line of this kind and text at or after line `from`; -1 when none.
inline long long timeOf(const RunResult& r, const std::string& kind, const std::string& text, int from = 0) {
  for (std::size_t i = from; i < r.trace.size(); ++i)
    if (r.trace[i].kind == kind && r.trace[i].text == text) return ms(r.trace[i].time);
  return -1;
}
inline int indexOf(const RunResult& r, const std::string& kind, const std::string& text, int from = 0) {
  for (std::size_t i = from; i < r.trace.size(); ++i)
    if (r.trace[i].kind == kind && r.trace[i].text == text) return static_cast<int>(i);
  return -1;
}
// Lines of this kind whose text starts with `prefix`, from line `from` on.
inline std::vector<TraceLine> linesOf(const RunResult& r, const std::string& kind, const std::string& prefix = "",
                                      int from = 0) {
  std::vector<TraceLine> out;
  for (std::size_t i = from; i < r.trace.size(); ++i)
    if (r.trace[i].kind == kind && r.trace[i].text.rfind(prefix, 0) == 0) out.push_back(r.trace[i]);
  return out;
}

// The game screen's first frame: its first act is the banner request.
inline long long gameStart(const RunResult& r) {
  const int scene = indexOf(r, "scene", "2");
  for (std::size_t i = scene; scene >= 0 && i < r.trace.size(); ++i)
    if (r.trace[i].kind == "ads" && r.trace[i].text.rfind("banner create", 0) == 0) return ms(r.trace[i].time);
  return -1;
}

inline RunResult play(const TempDir& data, const std::string& script, const std::string& extra = "") {
  return app_test::runGame("--headless --seed 7 --data-dir " + data.str() + " " + extra, script);
}

// Writes values into the data dir's store before a run, as an earlier session would have left it.
inline void seedStore(const TempDir& data, std::initializer_list<std::pair<const char*, int>> ints) {
  auto store = platform_sqlite::SqliteStore::open(data / "progress.db");
  for (auto& [key, value] : ints) store->setInt(key, value);
  store->save();
}

}  // namespace quiz_test
