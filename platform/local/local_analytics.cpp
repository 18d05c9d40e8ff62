/*
 * Keeps game events in an SQLite file, from which they are read in batches for sending or written
 * out as export lines. Opening the file adds the columns an older one lacks, settles the install
 * id, and then stores the events that an earlier run kept in if_lost and did not cancel. New
 * events and those recovered ones go through the same insert, but only new ones call the recorded
 * callback. A row waits with sent at 0 until it is marked.
 */
#include "platform/local/local_analytics.h"

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>

#include "core/trace.h"
#include "platform/local/event_export.h"
#include "platform/local/iso_time.h"
#include "platform/local/sqlite_db.h"

namespace platform_local {
namespace {

// A file of an older game has `events` without version and pack: those are added on open.
constexpr const char* kSchema = R"sql(
  CREATE TABLE IF NOT EXISTS events(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    time TEXT NOT NULL,
    name TEXT NOT NULL,
    params TEXT,
    version TEXT,
    pack TEXT,
    sent INTEGER NOT NULL DEFAULT 0);
  CREATE TABLE IF NOT EXISTS install(id TEXT NOT NULL);
  CREATE TABLE IF NOT EXISTS if_lost(
    key TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    params TEXT,
    version TEXT,
    pack TEXT,
    kept TEXT NOT NULL,
    elapsed TEXT);
)sql";
// Preparing this is the whole test: SQLite refuses to compile a query that names a missing column,
// and LIMIT 0 means no row is needed.
constexpr const char* kHasContext = "SELECT version, pack FROM events LIMIT 0";
constexpr const char* kAddContext = "ALTER TABLE events ADD COLUMN version TEXT; ALTER TABLE events ADD COLUMN pack TEXT;";

// Whether the services server has an event: 0 not yet, 1 acknowledged, 2 refused (kept here, never
// sent again). An older file gets the column on open, its events all waiting.
constexpr const char* kHasSent = "SELECT sent FROM events LIMIT 0";
constexpr const char* kAddSent = "ALTER TABLE events ADD COLUMN sent INTEGER NOT NULL DEFAULT 0";
// Oldest first, so a limited batch takes the events that have waited longest.
constexpr const char* kSelectUnsent =
    "SELECT id, time, name, params, version, pack FROM events WHERE sent = 0 ORDER BY id LIMIT ?1";
constexpr const char* kCountUnsent = "SELECT count(*) FROM events WHERE sent = 0";
constexpr const char* kMarkSent = "UPDATE events SET sent = ?2 WHERE id = ?1";

constexpr const char* kInsert = "INSERT INTO events(time, name, params, version, pack) VALUES(?1, ?2, ?3, ?4, ?5)";
constexpr const char* kSelect = "SELECT time, name, params, version, pack, id FROM events ORDER BY id";
// The two NULLs hold the places of version and pack, so the export reads the same column numbers
// from either query.
constexpr const char* kSelectOld = "SELECT time, name, params, NULL, NULL, id FROM events ORDER BY id";
// Should the table ever hold several ids, the earliest row wins each time, which keeps the id
// stable.
constexpr const char* kSelectInstall = "SELECT id FROM install ORDER BY rowid LIMIT 1";
constexpr const char* kInsertInstall = "INSERT INTO install(id) VALUES(?1)";

// An INSERT OR REPLACE gives a key kept again a new rowid: the latest kept is the last row.
constexpr const char* kKeepIfLost =
    "INSERT OR REPLACE INTO if_lost(key, name, params, version, pack, kept, elapsed) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)";
constexpr const char* kCancelIfLost = "DELETE FROM if_lost WHERE key = ?1";
constexpr const char* kSelectLost = "SELECT name, params, version, pack, kept, elapsed FROM if_lost ORDER BY rowid DESC";
constexpr const char* kLastTime = "SELECT time FROM events ORDER BY id DESC LIMIT 1";

// Draws 128 random bits and then overwrites the few that a version 4 UUID fixes. If the low 16
// bits of hi are ABCD they become 4BCD; a leading digit F in lo becomes B, since its top two bits
// are replaced by 10.
std::string randomInstallId() {
  std::random_device device;
  std::uint64_t hi = (std::uint64_t{device()} << 32) | device(), lo = (std::uint64_t{device()} << 32) | device();
  hi = (hi & ~std::uint64_t{0xF000}) | 0x4000;                                // version 4
  lo = (lo & ~(std::uint64_t{0xC} << 60)) | (std::uint64_t{0x8} << 60);       // RFC 4122 variant
  char text[40];
  std::snprintf(text, sizeof text, "%08llx-%04llx-%04llx-%04llx-%012llx", static_cast<unsigned long long>(hi >> 32),
                static_cast<unsigned long long>((hi >> 16) & 0xFFFF), static_cast<unsigned long long>(hi & 0xFFFF),
                static_cast<unsigned long long>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
  return text;
}

// The file's install id, or nothing when it has none (or no install table).
std::optional<std::string> storedInstallId(const sql::Db& db) {
  sql::Stmt st(db, kSelectInstall);
  if (st.ok() && st.next() && !st.isNull(0)) return st.text(0);
  return std::nullopt;
}

}  // namespace

struct LocalAnalytics::Store {
  explicit Store(const std::string& path) {
    db = sql::Db::openWithSchema(path, kSchema, "analytics", "events");
    std::string error;
    if (!sql::Stmt(db, kHasContext).ok() && !db.exec(kAddContext, error))
      core::logWarning("analytics: cannot add the version and pack columns to " + path + " (" + error + ")");
    if (!sql::Stmt(db, kHasSent).ok() && !db.exec(kAddSent, error))
      core::logWarning("analytics: cannot add the sent column to " + path + " (" + error + ")");
    // Prepared only after the columns are added, because the INSERT names version and pack.
    insert = std::make_unique<sql::Stmt>(db, kInsert);
  }
  // Before a write: a file removed with its folder is made again with its install id and every
  // event so far.
  void followPath() {
    // An SQLite statement belongs to the connection that prepared it, so it is prepared again
    // whenever followPath reports a change.
    if (db.followPath()) insert = std::make_unique<sql::Stmt>(db, kInsert);
  }
  // Declared before insert, so that insert is destroyed first and the statement is gone before its
  // connection closes.
  sql::Db db;
  std::unique_ptr<sql::Stmt> insert;
};

// Takes the wall time and the clock's reading together, as now() adds the clock's progress to that
// start. The members must be set before the body runs, since both the install id and the lost
// events need the open store.
LocalAnalytics::LocalAnalytics(const std::string& dbPath, core::Clock& clock,
                               std::optional<std::chrono::system_clock::time_point> startTime)
    : clock_(clock),
      startTime_(startTime.value_or(std::chrono::system_clock::now())),
      startMicros_(clock.now()),
      store_(std::make_unique<Store>(dbPath)) {
  if (auto stored = storedInstallId(store_->db)) {
    installId_ = *stored;
  } else {
    // If the write below fails, this id still serves the current run, but the next one finds none
    // stored and draws another.
    installId_ = randomInstallId();
    store_->followPath();
    sql::Stmt st(store_->db, kInsertInstall);
    if (!st.bind(1, std::string_view(installId_)).run())
      core::logError("analytics: cannot store the install id (" + store_->db.lastError() + ")");
  }
  sendWhatWasLost();
}

LocalAnalytics::~LocalAnalytics() = default;

void LocalAnalytics::setOnFolderMadeAgain(std::function<void()> call) { store_->db.setOnFolderMadeAgain(std::move(call)); }

void LocalAnalytics::customEvent(const std::string& name) { record(name, nullptr); }

void LocalAnalytics::customEvent(const std::string& name, const std::map<std::string, std::string>& params) {
  record(name, &params);
}

// Event times follow the given clock from the start time: with a start at 09:00:00 and 1'500'000
// microseconds passed on the clock, the text reads 09:00:01.500.
std::string LocalAnalytics::now() const {
  const auto when = startTime_ + std::chrono::microseconds(clock_.now() - startMicros_);
  return isoUtc(std::chrono::time_point_cast<std::chrono::system_clock::duration>(when), true);
}

// Asks the source at first need rather than at construction, then drops it, so later events reuse
// the same answer without another call.
const EventContext& LocalAnalytics::context() {
  if (contextSource_) {
    context_ = contextSource_();
    contextSource_ = nullptr;
  }
  return context_;
}

// No map at all leaves the params column NULL, while an empty map is stored as "{}". Bytes that
// are not valid UTF-8 are replaced, as the default handler would throw. The callback runs only
// once the row is stored.
void LocalAnalytics::record(const std::string& name, const std::map<std::string, std::string>* params) {
  std::string json;
  if (params) json = nlohmann::json(*params).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (store(name, params ? &json : nullptr, now(), context()) && onRecorded_) onRecorded_();
}

// Inserts one event with the time and context it is given, so that recovered events can carry
// those of their own run. The trace line comes before the write and appears even if that fails.
bool LocalAnalytics::store(const std::string& name, const std::string* json, const std::string& time,
                           const EventContext& context) {
  core::trace("event", json ? name + " " + *json : name);
  store_->followPath();
  sql::Stmt& st = *store_->insert;
  // The statement is reused and SQLite keeps old bindings across a reset, so every parameter is
  // bound on each call. An empty version or pack becomes NULL, or the previous event's value would
  // remain.
  for (const auto& [index, value] : {std::pair{4, &context.version}, std::pair{5, &context.pack}}) {
    if (value->empty()) {
      st.bindNull(index);
    } else {
      st.bind(index, std::string_view(*value));
    }
  }
  st.bind(1, std::string_view(time)).bind(2, std::string_view(name));
  if (json) {
    st.bind(3, std::string_view(*json));
  } else {
    st.bindNull(3);
  }
  if (!st.run()) {
    core::logError("analytics: cannot store the event " + name + " (" + store_->db.lastError() + ")");
    return false;
  }
  return true;
}

// Keeps an event that becomes real only if the run ends without cancelIfLost for the same key.
// Keeping a key again replaces its row. A non-empty elapsed names a parameter that sendWhatWasLost
// fills with the seconds from this keep to the last sign of the run.
void LocalAnalytics::sendIfLost(const std::string& key, const std::string& name, const core::EventParams& params,
                                const std::string& elapsed) {
  const std::string json = nlohmann::json(params).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // Stored with the row, because the run that recovers the event may have another version or pack.
  const EventContext& kept = context();
  store_->followPath();
  sql::Stmt st(store_->db, kKeepIfLost);
  st.bind(1, std::string_view(key)).bind(2, std::string_view(name)).bind(3, std::string_view(json)).bind(6, std::string_view(now()));
  for (const auto& [index, value] : {std::pair{4, &kept.version}, std::pair{5, &kept.pack}, std::pair{7, &elapsed}}) {
    if (value->empty()) {
      st.bindNull(index);
    } else {
      st.bind(index, std::string_view(*value));
    }
  }
  if (!st.run()) core::logError("analytics: cannot keep the event " + name + " (" + store_->db.lastError() + ")");
}

// A key that is not kept is no error: the DELETE simply matches no row.
void LocalAnalytics::cancelIfLost(const std::string& key) {
  store_->followPath();
  sql::Stmt st(store_->db, kCancelIfLost);
  if (!st.bind(1, std::string_view(key)).run())
    core::logError("analytics: cannot let go of a kept event (" + store_->db.lastError() + ")");
}

// A run that was killed left its kept events behind: they are stored now, dated the last moment
// that run was heard of (its last event or keep, whichever came later), in one transaction with
// their removal so that a second kill meanwhile neither loses nor doubles them.
void LocalAnalytics::sendWhatWasLost() {
  struct Lost {
    std::string name, params, version, pack, elapsed;
    std::int64_t kept = 0;
  };
  std::vector<Lost> lost;
  std::int64_t heard = 0;
  {
    // The rows are copied out and the statement ends with this block, so no read of if_lost is
    // open while the table is emptied.
    sql::Stmt st(store_->db, kSelectLost);
    while (st.next()) {
      Lost l{st.text(0), st.isNull(1) ? "{}" : st.text(1), st.isNull(2) ? "" : st.text(2), st.isNull(3) ? "" : st.text(3),
             st.isNull(5) ? "" : st.text(5)};
      // A keep time that does not parse counts as 0: it cannot move heard forward, and its elapsed
      // value becomes 0.00.
      l.kept = parseIsoUtcMillis(st.text(4)).value_or(0);
      heard = std::max(heard, l.kept);
      lost.push_back(std::move(l));
    }
  }
  // An ordinary start ends here, without opening a transaction.
  if (lost.empty()) return;
  {
    sql::Stmt st(store_->db, kLastTime);
    if (st.next()) heard = std::max(heard, parseIsoUtcMillis(st.text(0)).value_or(0));
  }
  const std::string time =
      isoUtc(std::chrono::system_clock::time_point(std::chrono::milliseconds(heard)), true);
  std::string error;
  bool ok = store_->db.exec("BEGIN", error);
  for (const Lost& l : lost) {
    nlohmann::json params = nlohmann::json::parse(l.params, nullptr, false);
    // Damaged parameters cost only themselves; the event is still stored, with an empty object.
    if (!params.is_object()) params = nlohmann::json::object();
    if (!l.elapsed.empty()) {
      char seconds[32];
      // Kept at 09:05:00.000 and last heard of at 09:05:07.250 gives 7250 ms, stored as the text
      // "7.25". It cannot be negative, since heard is at least every parsed keep time.
      std::snprintf(seconds, sizeof seconds, "%.2f", l.kept > 0 ? double(heard - l.kept) / 1000 : 0.0);
      params[l.elapsed] = seconds;
    }
    const std::string json = params.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // After one failure ok stays false, so the remaining inserts and the DELETE are skipped and
    // the transaction is rolled back. The kept rows then stay for the next start to try.
    ok = ok && store(l.name, &json, time, EventContext{l.version, l.pack});
  }
  ok = ok && store_->db.exec("DELETE FROM if_lost", error);
  store_->db.exec(ok ? "COMMIT" : "ROLLBACK", error);
  if (!ok) core::logError("analytics: cannot store the events of the run before (" + store_->db.lastError() + ")");
}

// Returns up to max waiting events with their row ids, which markSent takes back. Reading changes
// nothing, so the same rows come again until they are marked. NULL parameters, version or pack
// become empty strings.
std::vector<LocalAnalytics::Outgoing> LocalAnalytics::unsent(std::size_t max) const {
  std::vector<Outgoing> rows;
  sql::Stmt st(store_->db, kSelectUnsent);
  st.bind(1, static_cast<std::int64_t>(max));
  auto orEmpty = [&](int column) { return st.isNull(column) ? std::string() : st.text(column); };
  while (st.next()) rows.push_back({st.integer(0), st.text(1), st.text(2), orEmpty(3), orEmpty(4), orEmpty(5)});
  return rows;
}

// A query that yields no row also counts as 0.
std::int64_t LocalAnalytics::unsentCount() const {
  sql::Stmt st(store_->db, kCountUnsent);
  return st.next() ? st.integer(0) : 0;
}

// Marks the whole batch in one transaction: 2 when refused, otherwise 1, and either value takes
// the rows out of unsent(). If one update fails, the rollback leaves the whole batch waiting.
void LocalAnalytics::markSent(const std::vector<std::int64_t>& rows, bool refused) {
  store_->followPath();
  std::string error;
  bool ok = store_->db.exec("BEGIN", error);
  {
    sql::Stmt st(store_->db, kMarkSent);
    for (std::int64_t row : rows) ok = ok && st.bind(1, row).bind(2, std::int64_t{refused ? 2 : 1}).run();
  }
  store_->db.exec(ok ? "COMMIT" : "ROLLBACK", error);
  if (!ok) core::logError("analytics: cannot mark the events sent (" + store_->db.lastError() + ")");
}

// Writes one line per event in id order. A row whose time cannot be read is reported and skipped
// without failing the export; a false return may come after some lines were already written.
bool exportEvents(const std::string& dbPath, std::ostream& out, std::ostream& errors) {
  if (!std::filesystem::exists(dbPath)) {
    errors << "pitchquiz: no analytics events at " << dbPath << "\n";
    return false;
  }
  // A FIFO, the file's or a companion's, would hold SQLite's first read for ever.
  for (const char* companion : {"", "-wal", "-shm", "-journal"}) {
    const std::string where = dbPath + companion;
    std::error_code ec;
    const auto st = std::filesystem::status(where, ec);
    // The empty suffix stands for the database itself, which must be a regular file; a companion
    // may be absent.
    if ((*companion == 0 || std::filesystem::exists(st)) && !std::filesystem::is_regular_file(st)) {
      errors << "pitchquiz: " << where << " is not a regular file\n";
      return false;
    }
  }
  std::string error;
  sql::Db db = sql::Db::open(dbPath, true, error);
  if (!db.isOpen()) {
    errors << "pitchquiz: cannot open " << dbPath << ": " << error << "\n";
    return false;
  }
  const bool hasContext = sql::Stmt(db, kHasContext).ok();
  const std::optional<std::string> install = storedInstallId(db);
  sql::Stmt st(db, hasContext ? kSelect : kSelectOld);
  if (!st.ok()) {
    errors << "pitchquiz: " << dbPath << " is not an analytics database: " << db.lastError() << "\n";
    return false;
  }
  std::string line;
  while (st.next()) {
    ExportRow row;
    row.install = install ? &*install : nullptr;
    row.seq = st.integer(5);
    // ExportRow holds only pointers to these strings, so they must live until exportLine returns.
    // A NULL column is passed as a null pointer, which keeps it distinct from empty text.
    const std::string version = st.isNull(3) ? "" : st.text(3), pack = st.isNull(4) ? "" : st.text(4);
    row.version = st.isNull(3) ? nullptr : &version;
    row.pack = st.isNull(4) ? nullptr : &pack;
    row.time = st.text(0);
    row.name = st.text(1);
    row.params = st.isNull(2) ? "" : st.text(2);
    if (!exportLine(row, line)) {
      errors << "pitchquiz: " << dbPath << ": event " << row.seq << " (" << row.name << ") left out: its time \""
             << row.time.substr(0, 40) << "\" is not one the game writes\n";
      continue;
    }
    out << line << "\n";
  }
  // The loop ends on a failed read as well as after the last row, and done() tells the two apart.
  if (!st.done()) {
    errors << "pitchquiz: cannot read " << dbPath << ": " << db.lastError() << "\n";
    return false;
  }
  if (!out.flush()) {  // a full disk: the export is not whole
    errors << "pitchquiz: cannot write the events of " << dbPath << " (the output refused them)\n";
    return false;
  }
  return true;
}

}  // namespace platform_local
