#include "platform/local/local_analytics.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "core/trace.h"
#include "platform/local/iso_time.h"
#include "platform/local/sqlite_db.h"

namespace platform_local {
namespace {

constexpr const char* kSchema = R"sql(
  CREATE TABLE IF NOT EXISTS events(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    time TEXT NOT NULL,
    name TEXT NOT NULL,
    params TEXT);
)sql";

constexpr const char* kInsert = "INSERT INTO events(time, name, params) VALUES(?1, ?2, ?3)";
constexpr const char* kSelect = "SELECT time, name, params FROM events ORDER BY id";

}  // namespace

struct LocalAnalytics::Store {
  explicit Store(const std::string& path) {
    db = sql::Db::openWithSchema(path, kSchema, "analytics", "events");
    insert = std::make_unique<sql::Stmt>(db, kInsert);
  }
  sql::Db db;
  std::unique_ptr<sql::Stmt> insert;
};

LocalAnalytics::LocalAnalytics(const std::string& dbPath, core::Clock& clock,
                               std::optional<std::chrono::system_clock::time_point> startTime)
    : clock_(clock),
      startTime_(startTime.value_or(std::chrono::system_clock::now())),
      startMicros_(clock.now()),
      store_(std::make_unique<Store>(dbPath)) {}

LocalAnalytics::~LocalAnalytics() = default;

void LocalAnalytics::customEvent(const std::string& name) { record(name, nullptr); }

void LocalAnalytics::customEvent(const std::string& name, const std::map<std::string, std::string>& params) {
  record(name, &params);
}

void LocalAnalytics::record(const std::string& name, const std::map<std::string, std::string>* params) {
  std::string json;
  if (params) json = nlohmann::json(*params).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  core::trace("event", params ? name + " " + json : name);

  const auto when = startTime_ + std::chrono::microseconds(clock_.now() - startMicros_);
  sql::Stmt& st = *store_->insert;
  st.bind(1, std::string_view(isoUtc(std::chrono::time_point_cast<std::chrono::system_clock::duration>(when), true)))
      .bind(2, std::string_view(name));
  if (params) {
    st.bind(3, std::string_view(json));
  } else {
    st.bindNull(3);
  }
  if (!st.run()) core::logError("analytics: cannot store the event " + name + " (" + store_->db.lastError() + ")");
}

bool exportEvents(const std::string& dbPath, std::ostream& out, std::ostream& errors) {
  if (!std::filesystem::exists(dbPath)) {
    errors << "pitchquiz: no analytics events at " << dbPath << "\n";
    return false;
  }
  std::string error;
  sql::Db db = sql::Db::open(dbPath, true, error);
  if (!db.isOpen()) {
    errors << "pitchquiz: cannot open " << dbPath << ": " << error << "\n";
    return false;
  }
  sql::Stmt st(db, kSelect);
  if (!st.ok()) {
    errors << "pitchquiz: " << dbPath << " is not an analytics database: " << db.lastError() << "\n";
    return false;
  }
  while (st.next()) {
    nlohmann::ordered_json line;
    line["time"] = st.text(0);
    line["name"] = st.text(1);
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    if (!st.isNull(2)) {
      params = nlohmann::ordered_json::parse(st.text(2), nullptr, false);
      if (params.is_discarded() || !params.is_object()) params = nlohmann::ordered_json::object();
    }
    line["params"] = std::move(params);
    out << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
  }
  if (!st.done()) {
    errors << "pitchquiz: cannot read " << dbPath << ": " << db.lastError() << "\n";
    return false;
  }
  return true;
}

}  // namespace platform_local
