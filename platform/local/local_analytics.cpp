#include "platform/local/local_analytics.h"

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>

#include "core/trace.h"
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
)sql";
constexpr const char* kHasContext = "SELECT version, pack FROM events LIMIT 0";
constexpr const char* kAddContext = "ALTER TABLE events ADD COLUMN version TEXT; ALTER TABLE events ADD COLUMN pack TEXT;";

// Whether the services server has an event: 0 not yet, 1 acknowledged, 2 refused (kept here, never
// sent again). An older file gets the column on open, its events all waiting.
constexpr const char* kHasSent = "SELECT sent FROM events LIMIT 0";
constexpr const char* kAddSent = "ALTER TABLE events ADD COLUMN sent INTEGER NOT NULL DEFAULT 0";
constexpr const char* kSelectUnsent = "SELECT id, time, name, params FROM events WHERE sent = 0 ORDER BY id LIMIT ?1";
constexpr const char* kCountUnsent = "SELECT count(*) FROM events WHERE sent = 0";
constexpr const char* kMarkSent = "UPDATE events SET sent = ?2 WHERE id = ?1";

constexpr const char* kInsert = "INSERT INTO events(time, name, params, version, pack) VALUES(?1, ?2, ?3, ?4, ?5)";
constexpr const char* kSelect = "SELECT time, name, params, version, pack FROM events ORDER BY id";
constexpr const char* kSelectOld = "SELECT time, name, params, NULL, NULL FROM events ORDER BY id";
constexpr const char* kSelectInstall = "SELECT id FROM install ORDER BY rowid LIMIT 1";
constexpr const char* kInsertInstall = "INSERT INTO install(id) VALUES(?1)";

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
    insert = std::make_unique<sql::Stmt>(db, kInsert);
  }
  // Before a write: a file removed with its folder is made again with its install id and every
  // event so far.
  void followPath() {
    if (db.followPath()) insert = std::make_unique<sql::Stmt>(db, kInsert);
  }
  sql::Db db;
  std::unique_ptr<sql::Stmt> insert;
};

LocalAnalytics::LocalAnalytics(const std::string& dbPath, core::Clock& clock,
                               std::optional<std::chrono::system_clock::time_point> startTime)
    : clock_(clock),
      startTime_(startTime.value_or(std::chrono::system_clock::now())),
      startMicros_(clock.now()),
      store_(std::make_unique<Store>(dbPath)) {
  if (auto stored = storedInstallId(store_->db)) {
    installId_ = *stored;
    return;
  }
  installId_ = randomInstallId();
  store_->followPath();
  sql::Stmt st(store_->db, kInsertInstall);
  if (!st.bind(1, std::string_view(installId_)).run())
    core::logError("analytics: cannot store the install id (" + store_->db.lastError() + ")");
}

LocalAnalytics::~LocalAnalytics() = default;

void LocalAnalytics::setOnFolderMadeAgain(std::function<void()> call) { store_->db.setOnFolderMadeAgain(std::move(call)); }

void LocalAnalytics::customEvent(const std::string& name) { record(name, nullptr); }

void LocalAnalytics::customEvent(const std::string& name, const std::map<std::string, std::string>& params) {
  record(name, &params);
}

void LocalAnalytics::record(const std::string& name, const std::map<std::string, std::string>* params) {
  std::string json;
  if (params) json = nlohmann::json(*params).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  core::trace("event", params ? name + " " + json : name);

  const auto when = startTime_ + std::chrono::microseconds(clock_.now() - startMicros_);
  if (contextSource_) {
    context_ = contextSource_();
    contextSource_ = nullptr;
  }
  store_->followPath();
  sql::Stmt& st = *store_->insert;
  for (const auto& [index, value] : {std::pair{4, &context_.version}, std::pair{5, &context_.pack}}) {
    if (value->empty()) {
      st.bindNull(index);
    } else {
      st.bind(index, std::string_view(*value));
    }
  }
  st.bind(1, std::string_view(isoUtc(std::chrono::time_point_cast<std::chrono::system_clock::duration>(when), true)))
      .bind(2, std::string_view(name));
  if (params) {
    st.bind(3, std::string_view(json));
  } else {
    st.bindNull(3);
  }
  if (!st.run()) {
    core::logError("analytics: cannot store the event " + name + " (" + store_->db.lastError() + ")");
    return;
  }
  if (onRecorded_) onRecorded_();
}

std::vector<LocalAnalytics::Outgoing> LocalAnalytics::unsent(std::size_t max) const {
  std::vector<Outgoing> rows;
  sql::Stmt st(store_->db, kSelectUnsent);
  st.bind(1, static_cast<std::int64_t>(max));
  while (st.next()) rows.push_back({st.integer(0), st.text(1), st.text(2), st.isNull(3) ? std::string() : st.text(3)});
  return rows;
}

std::int64_t LocalAnalytics::unsentCount() const {
  sql::Stmt st(store_->db, kCountUnsent);
  return st.next() ? st.integer(0) : 0;
}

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
  while (st.next()) {
    auto orNull = [&](int column) { return st.isNull(column) ? nlohmann::ordered_json() : nlohmann::ordered_json(st.text(column)); };
    nlohmann::ordered_json line;
    line["schema"] = kExportSchema;
    line["install"] = install ? nlohmann::ordered_json(*install) : nlohmann::ordered_json();
    line["version"] = orNull(3);
    line["pack"] = orNull(4);
    line["time"] = st.text(0);
    line["name"] = st.text(1);
    // Text to text, as the game writes them (in key order): any other value of a damaged row is
    // left out, since a deeply nested one would recurse as deep as it nests when copied or written.
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    if (!st.isNull(2)) {
      const auto stored = nlohmann::json::parse(st.text(2), nullptr, false);
      if (stored.is_object())
        for (const auto& [key, value] : stored.items())
          if (value.is_string()) params[key] = value;
    }
    line["params"] = std::move(params);
    out << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
  }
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
