#include "platform/local/local_game_services.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "build_settings.h"
#include "core/trace.h"
#include "platform/local/draw_items.h"
#include "platform/local/iso_time.h"
#include "platform/local/sqlite_db.h"

namespace platform_local {
namespace {

constexpr const char* kSchema = R"sql(
  CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
  CREATE TABLE IF NOT EXISTS scores(
    leaderboard TEXT PRIMARY KEY,
    score INTEGER NOT NULL,
    date TEXT NOT NULL);
  CREATE TABLE IF NOT EXISTS achievements(
    id TEXT PRIMARY KEY,
    progress REAL NOT NULL,
    unlocked TEXT);
)sql";

// A score replaces the stored one only when it is higher; its date goes with it.
constexpr const char* kUpsertScore = R"sql(
  INSERT INTO scores(leaderboard, score, date) VALUES(?1, ?2, ?3)
  ON CONFLICT(leaderboard) DO UPDATE SET score = excluded.score, date = excluded.date
  WHERE excluded.score > scores.score)sql";

// Progress only grows; the unlock date is the first report at 100 or more.
constexpr const char* kUpsertAchievement = R"sql(
  INSERT INTO achievements(id, progress, unlocked) VALUES(?1, ?2, CASE WHEN ?2 >= 100.0 THEN ?3 END)
  ON CONFLICT(id) DO UPDATE SET progress = max(achievements.progress, excluded.progress),
                                unlocked = coalesce(achievements.unlocked, excluded.unlocked))sql";

constexpr const char* kSelectScores = "SELECT leaderboard, score, date FROM scores ORDER BY leaderboard";
constexpr const char* kSelectAchievements =
    "SELECT id, progress, coalesce(unlocked, '') FROM achievements ORDER BY coalesce(unlocked, '~'), id";
constexpr const char* kRecordApplication = "INSERT OR REPLACE INTO meta(key, value) VALUES('application', ?1)";

std::string percentText(double percent) {
  std::ostringstream s;
  s << percent;
  return s.str();
}

}  // namespace

struct LocalGameServices::Store {
  explicit Store(const std::string& path) {
    db = sql::Db::openWithSchema(path, kSchema, "services", "results");
    upsertScore = std::make_unique<sql::Stmt>(db, kUpsertScore);
    upsertAchievement = std::make_unique<sql::Stmt>(db, kUpsertAchievement);
    selectScores = std::make_unique<sql::Stmt>(db, kSelectScores);
    selectAchievements = std::make_unique<sql::Stmt>(db, kSelectAchievements);
    sql::Stmt app(db, kRecordApplication);
    app.bind(1, std::string_view(build_settings::game_services::applicationId)).run();
  }

  // Logs a failed write; true when it was written.
  bool written(bool ok, const std::string& what) {
    if (!ok) core::logError("services: cannot store " + what + " (" + db.lastError() + ")");
    return ok;
  }

  sql::Db db;
  std::unique_ptr<sql::Stmt> upsertScore, upsertAchievement, selectScores, selectAchievements;
};

// The leaderboard display: best scores with their dates, then the unlocked achievements.
class LeaderboardOverlay final : public core::Overlay {
 public:
  explicit LeaderboardOverlay(LocalGameServices& s) : s_(s) {}

  void draw(core::DrawList& out) override {
    if (!s_.open_) return;
    out.push_back(draw::fill({0, 0, core::kCanvasWidth, core::kCanvasHeight}, kBack));
    float y = 80;
    line(out, "LEADERBOARD", y, 84);
    y += 130;
    if (!s_.signedIn_) {
      line(out, "Not signed in", y, 44);
      y += 70;
    }
    if (s_.shownScores_.empty()) {
      line(out, "No scores yet", y, 48);
      y += 70;
    }
    for (const auto& row : s_.shownScores_) {
      line(out, "Best " + std::to_string(row.score) + "   " + row.date.substr(0, 10), y, 56);
      y += 80;
    }
    y += 40;
    std::vector<const LocalGameServices::AchievementRow*> unlocked;
    for (const auto& a : s_.shownAchievements_)
      if (!a.unlocked.empty()) unlocked.push_back(&a);
    line(out, "ACHIEVEMENTS: " + std::to_string(unlocked.size()) + " unlocked", y, 56);
    y += 90;
    // Two columns of the most recent ones, as many as fit above the close button.
    constexpr float kRow = 52;
    const int perColumn = std::max(0, static_cast<int>((kCloseButton.y - 40 - y) / kRow));
    const std::size_t room = static_cast<std::size_t>(perColumn) * 2;
    const std::size_t skip = unlocked.size() > room ? unlocked.size() - room : 0;
    for (std::size_t i = skip; i < unlocked.size(); ++i) {
      const std::size_t k = i - skip;
      const core::Rect r{k % 2 == 0 ? 40.f : 560.f, y + static_cast<float>(k / 2) * kRow, 480, kRow};
      out.push_back(draw::text(r, kInk, unlocked[i]->id + "  " + unlocked[i]->unlocked.substr(0, 10), 30, core::Align::left));
    }
    out.push_back(draw::fill(kCloseButton, kInk));
    out.push_back(draw::text(kCloseButton, kBack, "CLOSE", 64));
  }

  bool press(float x, float y) override {
    if (!s_.open_) return false;
    if (kCloseButton.contains(x, y)) s_.open_ = false;
    return true;
  }

  bool animating() const override { return s_.open_; }

  // While open it takes every key; Esc, and Enter (its one control, the close button), close it.
  bool key(const core::InputEvent& e) override {
    if (!s_.open_) return false;
    using T = core::InputEvent::Type;
    if (e.type == T::keyActivate || e.type == T::keyBack) s_.open_ = false;
    return true;
  }

 private:
  static constexpr core::Rect kCloseButton = LocalGameServices::kCloseButton;

  static constexpr core::Color kBack{11, 61, 30, 255};
  static constexpr core::Color kInk{255, 255, 255, 255};

  static void line(core::DrawList& out, std::string text, float y, float size) {
    out.push_back(draw::text({40, y, core::kCanvasWidth - 80, size * 1.4f}, kInk, std::move(text), size));
  }

  LocalGameServices& s_;
};

LocalGameServices::LocalGameServices(const std::string& dbPath, core::MainQueue& queue, bool offline, WallClock wallClock)
    : queue_(queue),
      offline_(offline),
      wallClock_(std::move(wallClock)),
      store_(std::make_unique<Store>(dbPath)),
      overlay_(std::make_unique<LeaderboardOverlay>(*this)) {}

LocalGameServices::~LocalGameServices() = default;

void LocalGameServices::initialize(const core::GameServicesConfig&) { initialized_ = true; }

void LocalGameServices::activate() {
  if (!initialized_) throw std::logic_error("game services: activate before initialize");
  active_ = true;
}

void LocalGameServices::requireActive(const char* call) const {
  if (!active_) throw std::logic_error(std::string("game services: ") + call + " before activate");
}

void LocalGameServices::completeSignin(std::function<void(bool)> done, bool success) {
  queue_.post([this, alive = std::weak_ptr<int>(alive_), done = std::move(done), success] {
    if (alive.expired()) return;  // the client went away before the queue ran
    if (success) signedIn_ = true;
    if (done) done(success);
  });
}

void LocalGameServices::authenticate(std::function<void(bool success)> done) {
  requireActive("authenticate");
  core::trace("services", "signin");
  if (mode_ == SigninMode::hold) {
    held_.push_back(std::move(done));
    return;
  }
  completeSignin(std::move(done), !offline_ && mode_ == SigninMode::ok);
}

void LocalGameServices::setSigninMode(SigninMode mode) { mode_ = mode; }

void LocalGameServices::releaseSignins() {
  std::vector<std::function<void(bool)>> held;
  held.swap(held_);
  for (auto& done : held) completeSignin(std::move(done), !offline_);
}

void LocalGameServices::reportScore(std::int64_t score, const std::string& leaderboardId,
                                    std::function<void(bool success)> done) {
  requireActive("reportScore");
  core::trace("services", "score " + std::to_string(score) + " " + leaderboardId);
  bool ok = false;
  if (signedIn_) {
    sql::Stmt& st = *store_->upsertScore;
    st.bind(1, std::string_view(leaderboardId)).bind(2, score).bind(3, std::string_view(isoUtc(wallClock_(), false)));
    ok = store_->written(st.run(), "the score of " + leaderboardId);
  }
  queue_.post([done = std::move(done), ok] {
    if (done) done(ok);
  });
}

void LocalGameServices::reportProgress(const std::string& achievementId, double percent,
                                       std::function<void(bool success)> done) {
  requireActive("reportProgress");
  core::trace("services", "achievement " + achievementId + " " + percentText(percent));
  bool ok = false;
  if (signedIn_) {
    sql::Stmt& st = *store_->upsertAchievement;
    st.bind(1, std::string_view(achievementId)).bind(2, percent).bind(3, std::string_view(isoUtc(wallClock_(), false)));
    ok = store_->written(st.run(), "the achievement " + achievementId);
  }
  queue_.post([done = std::move(done), ok] {
    if (done) done(ok);
  });
}

void LocalGameServices::showLeaderboardUI() {
  requireActive("showLeaderboardUI");
  core::trace("services", "leaderboard");
  shownScores_ = bestScores();
  shownAchievements_ = achievements();
  open_ = true;
}

std::vector<LocalGameServices::ScoreRow> LocalGameServices::bestScores() const {
  std::vector<ScoreRow> rows;
  sql::Stmt& st = *store_->selectScores;
  while (st.next()) rows.push_back({st.text(0), st.integer(1), st.text(2)});
  if (!st.done()) core::logError("services: cannot read the scores (" + store_->db.lastError() + ")");
  st.reset();
  return rows;
}

std::vector<LocalGameServices::AchievementRow> LocalGameServices::achievements() const {
  std::vector<AchievementRow> rows;
  sql::Stmt& st = *store_->selectAchievements;
  while (st.next()) rows.push_back({st.text(0), st.real(1), st.text(2)});
  if (!st.done()) core::logError("services: cannot read the achievements (" + store_->db.lastError() + ")");
  st.reset();
  return rows;
}

core::Overlay& LocalGameServices::overlay() { return *overlay_; }

}  // namespace platform_local
