#pragma once
// The embedded analytics sink: every custom event is kept in an SQLite file with its time
// (ISO 8601, UTC, milliseconds) and its parameters as JSON, and traced ("event" kind) as
// "NAME" or "NAME {JSON}" (compact JSON of the parameters). A file that cannot be opened or
// written is logged and the game goes on; the events of this session are then kept in memory.
//
// Every event is stored with the app's version and the content pack's id, and the file holds one
// install id: random, made when the file is first opened, kept for as long as the file lives.
// A file written before these existed gets the columns on its first open (its old events keep
// no version and no pack) and an install id from then on.
//
// A file removed with its folder while the game runs is made again at the next event, with the
// install id and every event stored so far.
#include <chrono>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/analytics.h"
#include "core/clock.h"

namespace platform_local {

// What each event is stored with besides its name and parameters.
struct EventContext {
  std::string version;  // the app's version
  std::string pack;     // the content pack's id
};

// The version of the export's line format (EXPORT_SCHEMA in the README).
inline constexpr int kExportSchema = 1;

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

  // The version and pack every event from now on is stored with (none until this is called).
  void setContext(EventContext context) {
    contextSource_ = nullptr;
    context_ = std::move(context);
  }
  // As setContext, with the context worked out only when the first event comes: finding the
  // pack's id reads the whole roster, which the first frame need not wait for.
  void setContextSource(std::function<EventContext()> source) { contextSource_ = std::move(source); }

  // Called once the folder of the file was made again after it was removed (the app takes its
  // lock there).
  void setOnFolderMadeAgain(std::function<void()> call);

  // The online services' side of the file (platform/online): the events the server has not
  // acknowledged, oldest first, and their marks once it has (or has refused them for good).
  struct Outgoing {
    std::int64_t row = 0;  // with the install id, the event's id on the server
    std::string time, name;
    std::string params;    // JSON, empty for none
  };
  std::vector<Outgoing> unsent(std::size_t max) const;
  std::int64_t unsentCount() const;
  void markSent(const std::vector<std::int64_t>& rows, bool refused);
  // Called on the main thread after each event is stored.
  void setOnRecorded(std::function<void()> call) { onRecorded_ = std::move(call); }

  // This install's id: 32 hex digits in the 8-4-4-4-12 form of a random (version 4) UUID.
  const std::string& installId() const { return installId_; }

  struct Store;

 private:
  void record(const std::string& name, const std::map<std::string, std::string>* params);

  core::Clock& clock_;
  std::chrono::system_clock::time_point startTime_;
  core::Micros startMicros_;
  EventContext context_;
  std::function<EventContext()> contextSource_;
  std::unique_ptr<Store> store_;
  std::string installId_;
  std::function<void()> onRecorded_;
};

// Prints the events stored in `dbPath` as JSON lines, oldest first, one object a line:
//   {"schema":1,"install":"…","version":"1.3","pack":"…","time":"2025-03-01T09:05:07.250Z",
//    "name":"eventGameFinish","params":{"data":"rank: 37"}}
// An event sent without parameters prints "params":{}; what the file does not know (the version
// and pack of events stored before they were kept, the install id of a file no game of this
// version has opened) prints null. False, with a line on `errors`, when the file cannot be read
// as an analytics database. The file is only read.
bool exportEvents(const std::string& dbPath, std::ostream& out, std::ostream& errors = std::cerr);

}  // namespace platform_local
