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
//
// An event kept with sendIfLost waits in the file's `if_lost` table (with the version and pack of
// its moment) until it is cancelled; what a run left there (it was killed) is stored as events
// when the next one opens the file, the latest kept first, before any event of its own.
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

// The version of the export's line format (the README's "schema" field).
inline constexpr int kExportSchema = 2;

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
  void sendIfLost(const std::string& key, const std::string& name, const core::EventParams& params,
                  const std::string& elapsed = {}) override;
  void cancelIfLost(const std::string& key) override;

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
    std::string version, pack;  // empty for an event stored before they were kept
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
  // Stores one event as given; false (logged) when the file refused it.
  bool store(const std::string& name, const std::string* json, const std::string& time, const EventContext& context);
  const EventContext& context();
  std::string now() const;
  // The events a run before this one kept with sendIfLost and never cancelled.
  void sendWhatWasLost();

  core::Clock& clock_;
  std::chrono::system_clock::time_point startTime_;
  core::Micros startMicros_;
  EventContext context_;
  std::function<EventContext()> contextSource_;
  std::unique_ptr<Store> store_;
  std::string installId_;
  std::function<void()> onRecorded_;
};

// Prints the events stored in `dbPath` as JSON lines, oldest first, one flat object a line
// (schema 2, README "The export"):
//   {"schema":2,"install":"…","seq":7,"version":"1.3","pack":"…","time":"2025-03-01 09:05:07",
//    "ms":250,"name":"question_answered","player":17,"question":3,"correct":true,...}
// Each parameter of event_columns.h is a field of its type; one the schema has no column for, or
// whose text is not of its column's type, goes into `other` (a JSON object as text). What the
// file does not know (the version and pack of events stored before they were kept, the install
// id of a file no game of this version has opened) prints null; a parameter the event does not
// have is left out. A row whose time is not the game's is left out and named on `errors`. False,
// with a line on `errors`, when the file cannot be read as an analytics database. The file is
// only read.
bool exportEvents(const std::string& dbPath, std::ostream& out, std::ostream& errors = std::cerr);

}  // namespace platform_local
