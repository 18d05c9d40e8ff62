#pragma once
// The embedded analytics sink: every custom event is kept in an SQLite file with its time
// (ISO 8601, UTC, milliseconds) and its parameters as JSON, and traced ("event" kind) as
// "NAME" or "NAME {JSON}" (compact JSON of the parameters). A file that cannot be opened or
// written is logged and the game goes on; the events of this session are then kept in memory.
#include <chrono>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "core/analytics.h"
#include "core/clock.h"

namespace platform_local {

class LocalAnalytics final : public core::Analytics {
 public:
  // Event times are `startTime` (now, by default) plus the time `clock` has run since this was
  // made, so a headless run on a manual clock dates its events by its own time line.
  LocalAnalytics(const std::string& dbPath, core::Clock& clock,
                 std::optional<std::chrono::system_clock::time_point> startTime = std::nullopt);
  ~LocalAnalytics() override;
  LocalAnalytics(const LocalAnalytics&) = delete;
  LocalAnalytics& operator=(const LocalAnalytics&) = delete;

  void customEvent(const std::string& name) override;
  void customEvent(const std::string& name, const std::map<std::string, std::string>& params) override;

  struct Store;

 private:
  void record(const std::string& name, const std::map<std::string, std::string>* params);

  core::Clock& clock_;
  std::chrono::system_clock::time_point startTime_;
  core::Micros startMicros_;
  std::unique_ptr<Store> store_;
};

// Prints the events stored in `dbPath` as JSON lines, oldest first:
//   {"time":"2025-03-01T09:05:07.250Z","name":"eventGameFinish","params":{"data":"rank: 37"}}
// An event sent without parameters prints "params":{}. False, with a line on `errors`, when the
// file cannot be read as an analytics database.
bool exportEvents(const std::string& dbPath, std::ostream& out, std::ostream& errors = std::cerr);

}  // namespace platform_local
