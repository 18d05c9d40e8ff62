/*
 * Keeps the best score per leaderboard and the progress per achievement in an SQLite file, and
 * draws both in an overlay. The client goes through initialize, activate and authenticate in that
 * order; a report made before a sign-in has completed writes nothing and answers false. Writes
 * happen inside the reporting call, while the answers to callers are posted to the main queue. The
 * overlay draws from copies taken when it was opened, except the world ranking and the sign-in
 * state, which it reads afresh at each draw. Beside each result the file keeps how much of it a
 * server has acknowledged, and what lies above that is pending.
 */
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

// IF NOT EXISTS leaves a table of an older file as it is, so a column added here reaches only new
// files; old ones need an ALTER as well, as for acknowledged. `unlocked` stays NULL until a report
// reaches 100.
constexpr const char* kSchema = R"sql(
  CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
  CREATE TABLE IF NOT EXISTS scores(
    leaderboard TEXT PRIMARY KEY,
    score INTEGER NOT NULL,
    date TEXT NOT NULL,
    acknowledged INTEGER NOT NULL DEFAULT 0);
  CREATE TABLE IF NOT EXISTS achievements(
    id TEXT PRIMARY KEY,
    progress REAL NOT NULL,
    unlocked TEXT,
    acknowledged REAL NOT NULL DEFAULT 0);
)sql";

// A file of an older game has no acknowledged columns: they are added on open, every result
// unacknowledged, so a game that goes online sends what it kept before.
constexpr const char* kHasAcknowledged = "SELECT s.acknowledged, a.acknowledged FROM scores s, achievements a LIMIT 0";
// SQLite adds a NOT NULL column to an existing table only with a default that is not NULL, so the
// default has to stay.
constexpr const char* kAddScoreAcknowledged = "ALTER TABLE scores ADD COLUMN acknowledged INTEGER NOT NULL DEFAULT 0";
constexpr const char* kAddAchievementAcknowledged =
    "ALTER TABLE achievements ADD COLUMN acknowledged REAL NOT NULL DEFAULT 0";

// What the services server has acknowledged, and the account it was acknowledged to.
constexpr const char* kSelectMeta = "SELECT value FROM meta WHERE key = ?1";
constexpr const char* kSetMeta = "INSERT OR REPLACE INTO meta(key, value) VALUES(?1, ?2)";
// Two statements in one string, so it goes through exec and not through a single prepared
// statement.
constexpr const char* kForgetAcknowledged =
    "UPDATE scores SET acknowledged = 0; UPDATE achievements SET acknowledged = 0;";
// A score of 1200 with 900 acknowledged is pending, and with 1200 acknowledged it is not. As
// acknowledged starts at 0, a first score has to be above 0 to be listed.
constexpr const char* kPendingScores =
    "SELECT leaderboard, score, acknowledged FROM scores WHERE score > acknowledged ORDER BY leaderboard";
constexpr const char* kPendingAchievements =
    "SELECT id, progress, acknowledged FROM achievements WHERE progress > acknowledged ORDER BY id";
// Sets the value outright, unlike the achievements' statement below: the figure may go down as
// well as up. A leaderboard with no row here is left without one.
constexpr const char* kAcknowledgeScore = "UPDATE scores SET acknowledged = ?2 WHERE leaderboard = ?1";
// The max keeps a late answer from taking anything back: with 60 acknowledged, an answer for 40
// leaves 60.
constexpr const char* kAcknowledgeAchievement =
    "UPDATE achievements SET acknowledged = max(acknowledged, ?2) WHERE id = ?1";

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
// Dates begin with a digit, which sorts before '~', so the unlocked come first by date and the
// locked last by id. A locked one is read as an empty date, which is how the overlay tells the two
// apart.
constexpr const char* kSelectAchievements =
    "SELECT id, progress, coalesce(unlocked, '') FROM achievements ORDER BY coalesce(unlocked, '~'), id";
// Replaced at every open, so the row names the application that opened the file last.
constexpr const char* kRecordApplication = "INSERT OR REPLACE INTO meta(key, value) VALUES('application', ?1)";

std::string percentText(double percent) {
  std::ostringstream s;
  s << percent;
  return s.str();
}

}  // namespace

// The open file with the four statements used again and again. Rarer queries make their own
// statement on db for one call.
struct LocalGameServices::Store {
  explicit Store(const std::string& path) {
    db = sql::Db::openWithSchema(path, kSchema, "services", "results");
    std::string error;
    // SQLite refuses to prepare a query that names a missing column, so this tests both tables at
    // once without reading a row.
    if (!sql::Stmt(db, kHasAcknowledged).ok()) {
      // Each table on its own: one of them may have the column already.
      db.exec(kAddScoreAcknowledged, error);
      db.exec(kAddAchievementAcknowledged, error);
      // The outcome of the two ALTERs is not looked at, because one of them fails on a file that
      // has its column already. Asking again tells whether both columns are there now.
      if (!sql::Stmt(db, kHasAcknowledged).ok())
        core::logWarning("services: cannot add what the server acknowledged to " + path + " (" + db.lastError() + ")");
    }
    prepare();
    sql::Stmt app(db, kRecordApplication);
    app.bind(1, std::string_view(build_settings::game_services::applicationId)).run();
  }

  // Runs at construction and again after the file was made again. It replaces the statement
  // objects, so a reference to one must be taken after followPath, as the report methods do. A
  // statement added to Store has to be made here too.
  void prepare() {
    upsertScore = std::make_unique<sql::Stmt>(db, kUpsertScore);
    upsertAchievement = std::make_unique<sql::Stmt>(db, kUpsertAchievement);
    selectScores = std::make_unique<sql::Stmt>(db, kSelectScores);
    selectAchievements = std::make_unique<sql::Stmt>(db, kSelectAchievements);
  }

  // Before a write: a file removed with its folder is made again with every result so far.
  void followPath() {
    if (db.followPath()) prepare();
  }

  // Logs a failed write; true when it was written.
  bool written(bool ok, const std::string& what) {
    // The message takes db's last error, so call this straight after the write, before anything
    // else runs on db.
    if (!ok) core::logError("services: cannot store " + what + " (" + db.lastError() + ")");
    return ok;
  }

  // Declared before the statements: members are destroyed in reverse order, so the statements go
  // while their database is still open.
  sql::Db db;
  std::unique_ptr<sql::Stmt> upsertScore, upsertAchievement, selectScores, selectAchievements;
};

// The leaderboard display: the best score with its date, then every achievement by name, the
// unlocked ones lit and ticked, the locked ones dim.
class LeaderboardOverlay final : public core::Overlay {
 public:
  explicit LeaderboardOverlay(LocalGameServices& s) : s_(s) {}

  // Lays the page out from top to bottom, with y carrying the place where the next section starts.
  // Each background is pushed before the text that lies on it.
  void draw(core::DrawList& out) override {
    if (!s_.open_) return;
    const LocalGameServices::Display& d = s_.shownDisplay_;
    out.push_back(draw::fill({0, 0, core::kCanvasWidth, core::kCanvasHeight}, kBack));
    out.push_back(draw::fill({0, 0, core::kCanvasWidth, 190}, kHeader));
    out.push_back(draw::fill({0, 190, core::kCanvasWidth, 6}, kGold));
    oneLine(out, {40, 45, core::kCanvasWidth - 80, 110}, kInk, d.title, 84);

    using State = LocalGameServices::WorldBoard::State;
    const LocalGameServices::WorldBoard& world = s_.world_;
    // Without a services server the state is none: the best score then takes the whole card and no
    // ranking is drawn.
    const bool withWorld = world.state != State::none;

    // The best score on this device, on a card of its own; beside it, with a services server,
    // the player's world rank.
    const core::Rect card{60, 236, core::kCanvasWidth - 120, 226};
    out.push_back(draw::fill(card, kCard));
    const core::Rect bestPart = withWorld ? core::Rect{card.x, card.y, card.w / 2, card.h} : card;
    oneLine(out, {bestPart.x, bestPart.y + 14, bestPart.w, 56}, kGold, d.best, 40);
    if (s_.shownScores_.empty()) {
      oneLine(out, {bestPart.x, bestPart.y + 86, bestPart.w, 90}, kDim, d.noScore, 56);
    } else {
      // One leaderboard in this game; should there be more, the highest score stands.
      const auto best = std::max_element(s_.shownScores_.begin(), s_.shownScores_.end(),
                                         [](const auto& a, const auto& b) { return a.score < b.score; });
      oneLine(out, {bestPart.x, bestPart.y + 66, bestPart.w, 120}, kInk, std::to_string(best->score), 110);
      // The first ten characters of an ISO time are its day, such as 2025-03-01.
      oneLine(out, {bestPart.x, bestPart.y + 180, bestPart.w - 30, 40}, kDim, best->date.substr(0, 10), 28,
              withWorld ? core::Align::center : core::Align::right);
    }
    if (withWorld) {
      const core::Rect rankPart{card.x + card.w / 2, card.y, card.w / 2, card.h};
      out.push_back(draw::fill({rankPart.x, rankPart.y + 20, 3, rankPart.h - 40}, kLockedBack));
      oneLine(out, {rankPart.x, rankPart.y + 14, rankPart.w, 56}, kGold, d.worldRank, 40);
      // Three cases: online with a rank shows it, online without one says so, and loading or
      // offline shows a dash.
      if (world.state == State::online && world.me) {
        oneLine(out, {rankPart.x, rankPart.y + 66, rankPart.w, 120}, kInk, "#" + std::to_string(world.me->rank), 110);
        oneLine(out, {rankPart.x, rankPart.y + 180, rankPart.w, 40}, kDim,
                d.ofPlayers(static_cast<std::uint64_t>(world.players)), 28);
      } else if (world.state == State::online) {
        oneLine(out, {rankPart.x, rankPart.y + 86, rankPart.w, 90}, kDim, d.noRank, 44);
      } else {
        oneLine(out, {rankPart.x, rankPart.y + 66, rankPart.w, 120}, kDim, "-", 110);
      }
    }
    // The card ends at 236 + 226 = 462, so the status line starts at 476.
    float y = card.y + card.h + 14;
    // Not signed in matters most: nothing is kept. Then whether the world can be reached.
    if (!s_.signedIn_) {
      oneLine(out, {40, y, core::kCanvasWidth - 80, 50}, kDim, d.signedOut, 34);
    } else if (world.state == State::offline) {
      out.push_back(draw::fill({40, y - 4, core::kCanvasWidth - 80, 58}, kOfflineBack));
      oneLine(out, {56, y, core::kCanvasWidth - 112, 50}, kInk, d.offline, 34);
    } else if (world.state == State::loading) {
      oneLine(out, {40, y, core::kCanvasWidth - 80, 50}, kDim, d.loading, 34);
    }
    // Added whether or not a status line was drawn, so the sections below do not jump when the
    // state changes; they start at 532.
    y += 56;

    if (world.state == State::online) y = drawWorld(out, d, world, y);

    const std::vector<Entry> entries = listed(d);
    std::size_t unlocked = 0;
    // Counts the whole list, including entries that find no room below.
    for (const Entry& e : entries) unlocked += e.unlocked ? 1 : 0;
    oneLine(out, {40, y, core::kCanvasWidth - 80, 70}, kInk,
            d.achievementsTitle + "   " + std::to_string(unlocked) + " / " + std::to_string(entries.size()) + " " +
                d.unlocked,
            50);
    y += 80;

    // Two columns, filled down then across, as many rows as fit above the close button.
    constexpr float kPitch = 46, kCellH = 40, kColW = 490, kGap = 20;
    // The max with 0 matters when the sections above leave no room: a negative float must not be
    // cast to an unsigned size. With 500 of room, 500 / 46 gives 10 rows, so up to 20 achievements
    // are shown.
    const std::size_t perColumn = static_cast<std::size_t>(std::max(0.f, (kCloseButton.y - 12 - y) / kPitch));
    const std::size_t shown = std::min(entries.size(), perColumn * 2);
    // Rounded up so that the left column takes the odd one: 7 shown give 4 rows, 4 on the left and
    // 3 on the right.
    const std::size_t rows = (shown + 1) / 2;
    for (std::size_t i = 0; i < shown; ++i) {
      const Entry& e = entries[i];
      const float x = i < rows ? 40.f : 40.f + kColW + kGap;
      // With 4 rows, entry 5 stands in the right column at row 1. rows is at least 1 whenever this
      // loop runs, so the remainder is defined.
      const core::Rect cell{x, y + static_cast<float>(i % rows) * kPitch, kColW, kCellH};
      out.push_back(draw::fill(cell, e.unlocked ? kGold : kLockedBack));
      core::DrawItem t = draw::text({cell.x + 16, cell.y, cell.w - 32, cell.h}, e.unlocked ? kBack : kDim,
                                    (e.unlocked ? "\xE2\x9C\x93  " : "") + e.name, 28, core::Align::left);
      // Set here because this text does not go through oneLine, whose limit for size 28 would be
      // 16.8.
      t.minFontSize = 18;
      out.push_back(std::move(t));
    }

    out.push_back(draw::fill(kCloseButton, kInk));
    oneLine(out, kCloseButton, kBack, d.close, 64);
  }

  // While open it reports every press as taken, also one beside the button, so that nothing under
  // the page reacts to it.
  bool press(float x, float y) override {
    if (!s_.open_) return false;
    if (kCloseButton.contains(x, y)) s_.open_ = false;
    return true;
  }

  // While open it takes every key; Esc, and Enter (its one control, the close button), close it.
  bool key(const core::InputEvent& e) override {
    if (!s_.open_) return false;
    using T = core::InputEvent::Type;
    if (e.type == T::keyActivate || e.type == T::keyBack) s_.open_ = false;
    return true;
  }

 private:
  // draw and press use this same rectangle, so the button seen and the button pressed cannot drift
  // apart.
  static constexpr core::Rect kCloseButton = LocalGameServices::kCloseButton;

  static constexpr core::Color kBack{11, 61, 30, 255};
  static constexpr core::Color kHeader{6, 40, 19, 255};
  static constexpr core::Color kCard{255, 255, 255, 26};
  static constexpr core::Color kLockedBack{255, 255, 255, 18};
  static constexpr core::Color kGold{255, 201, 60, 255};
  static constexpr core::Color kInk{255, 255, 255, 255};
  static constexpr core::Color kDim{255, 255, 255, 140};
  static constexpr core::Color kOfflineBack{160, 60, 40, 255};

  // The world's top 10 beside the players around this one, a row each; this player's rows lit.
  // Returns where the next section starts.
  float drawWorld(core::DrawList& out, const LocalGameServices::Display& d, const LocalGameServices::WorldBoard& world,
                  float y) const {
    constexpr float kColW = 490, kGap = 20, kPitch = 44, kRowH = 40;
    const float left = 40, right = 40 + kColW + kGap;
    oneLine(out, {left, y, kColW, 50}, kGold, d.worldTop, 36, core::Align::left);
    oneLine(out, {right, y, kColW, 50}, kGold, d.aroundYou, 36, core::Align::left);
    y += 56;
    // Empty when this player has no rank. The row lambda checks for that, so an entry with an
    // empty name is not lit by mistake.
    const std::string mine = world.me ? world.me->player : std::string();
    auto row = [&](float x, float rowY, const LocalGameServices::WorldEntry& e) {
      const bool me = !mine.empty() && e.player == mine;
      out.push_back(draw::fill({x, rowY, kColW, kRowH}, me ? kGold : kLockedBack));
      const core::Color ink = me ? kBack : kInk;
      oneLine(out, {x + 12, rowY, 100, kRowH}, ink, "#" + std::to_string(e.rank), 28, core::Align::left);
      oneLine(out, {x + 116, rowY, 240, kRowH}, ink, me ? d.you : e.player, 28, core::Align::left);
      oneLine(out, {x + kColW - 140, rowY, 128, kRowH}, ink, std::to_string(e.score), 28, core::Align::right);
    };
    std::size_t rows = 0;
    for (std::size_t i = 0; i < world.top.size() && i < 10; ++i, ++rows) row(left, y + static_cast<float>(i) * kPitch, world.top[i]);
    std::size_t aroundRows = 0;
    for (std::size_t i = 0; i < world.around.size() && i < 10; ++i, ++aroundRows)
      row(right, y + static_cast<float>(i) * kPitch, world.around[i]);
    // A player with a known rank but no neighbours listed still gets a row, which counts towards
    // the height below.
    if (world.around.empty() && world.me) row(right, y, *world.me), aroundRows = 1;
    // The longer column sets the height, with one row as the least so that the headings keep their
    // space when both are empty. Ten rows with y at 588 after the headings return 588 + 440 + 16 =
    // 1044.
    return y + static_cast<float>(std::max<std::size_t>({rows, aroundRows, 1})) * kPitch + 16;
  }

  // One achievement as the page shows it, whichever list it came from.
  struct Entry {
    std::string name;
    bool unlocked = false;
  };

  // The console's achievements in their order, then stored ones it does not name, by id.
  std::vector<Entry> listed(const LocalGameServices::Display& d) const {
    std::vector<Entry> out;
    // Marks the stored rows matched by a console entry, so that the last loop adds only the others
    // and none appears twice.
    std::vector<bool> named(s_.shownAchievements_.size(), false);
    for (const auto& a : d.achievements) {
      // An achievement never reported has no stored row and stays locked.
      Entry e{a.name, false};
      for (std::size_t i = 0; i < s_.shownAchievements_.size(); ++i)
        if (s_.shownAchievements_[i].id == a.id) {
          named[i] = true;
          e.unlocked = !s_.shownAchievements_[i].unlocked.empty();
        }
      out.push_back(std::move(e));
    }
    // These have no name to show, so their id stands in for it.
    for (std::size_t i = 0; i < s_.shownAchievements_.size(); ++i)
      if (!named[i]) out.push_back({s_.shownAchievements_[i].id, !s_.shownAchievements_[i].unlocked.empty()});
    return out;
  }

  static void oneLine(core::DrawList& out, const core::Rect& r, core::Color c, std::string text, float size,
                      core::Align align = core::Align::center) {
    core::DrawItem t = draw::text(r, c, std::move(text), size, align);
    // The text may shrink to 60 percent of its size: 110 down to 66, 28 down to 16.8.
    t.minFontSize = size * 0.6f;
    out.push_back(std::move(t));
  }

  // The overlay is owned by the services object it refers to, so the reference holds for its whole
  // life.
  LocalGameServices& s_;
};

// Opens the file at once, before initialize or activate. The overlay gets *this during
// construction, which works because its constructor only keeps the reference; it must not read
// members there.
LocalGameServices::LocalGameServices(const std::string& dbPath, core::MainQueue& queue, bool offline, WallClock wallClock)
    : queue_(queue),
      offline_(offline),
      wallClock_(std::move(wallClock)),
      store_(std::make_unique<Store>(dbPath)),
      overlay_(std::make_unique<LeaderboardOverlay>(*this)) {}

// Defined here, where Store and LeaderboardOverlay are complete types.
LocalGameServices::~LocalGameServices() = default;

// The config is not used; the call only opens the way for activate.
void LocalGameServices::initialize(const core::GameServicesConfig&) { initialized_ = true; }

void LocalGameServices::activate() {
  if (!initialized_) throw std::logic_error("game services: activate before initialize");
  active_ = true;
}

// `call` is the name of the method being guarded, for the message. It throws, so the caller stops
// before it traces or writes anything.
void LocalGameServices::requireActive(const char* call) const {
  if (!active_) throw std::logic_error(std::string("game services: ") + call + " before activate");
}

// Posts the answer, failures too, so `done` never runs inside authenticate itself. signedIn_ is
// set before `done` is called, so `done` can report results straight away. A failed attempt leaves
// an earlier sign-in standing.
void LocalGameServices::completeSignin(std::function<void(bool)> done, bool success) {
  queue_.post([this, alive = std::weak_ptr<int>(alive_), done = std::move(done), success] {
    // Must stay first: the lambda holds a plain `this`, and touching a member after the client is
    // gone would be undefined. `done` is then not called at all.
    if (alive.expired()) return;  // the client went away before the queue ran
    if (success) signedIn_ = true;
    if (done) done(success);
  });
}

// In hold mode the callback is parked until releaseSignins. Otherwise it succeeds only in mode ok
// and when not offline.
void LocalGameServices::authenticate(std::function<void(bool success)> done) {
  requireActive("authenticate");
  core::trace("services", "signin");
  if (mode_ == SigninMode::hold) {
    held_.push_back(std::move(done));
    return;
  }
  completeSignin(std::move(done), !offline_ && mode_ == SigninMode::ok);
}

// Affects later calls of authenticate only; those already held keep waiting for releaseSignins.
void LocalGameServices::setSigninMode(SigninMode mode) { mode_ = mode; }

void LocalGameServices::releaseSignins() {
  // Swapped out first, so held_ is empty again and no callback is completed twice. Success depends
  // on offline_ alone, as the mode may still be hold.
  std::vector<std::function<void(bool)>> held;
  held.swap(held_);
  for (auto& done : held) completeSignin(std::move(done), !offline_);
}

// Reporting a lower score is no error to SQLite: with 1200 stored, a report of 900 leaves 1200 and
// its date in place.
void LocalGameServices::reportScore(std::int64_t score, const std::string& leaderboardId,
                                    std::function<void(bool success)> done) {
  requireActive("reportScore");
  core::trace("services", "score " + std::to_string(score) + " " + leaderboardId);
  bool ok = false;
  if (signedIn_) {
    // Comes before the reference below is taken, because it may replace the statement object.
    store_->followPath();
    sql::Stmt& st = *store_->upsertScore;
    st.bind(1, std::string_view(leaderboardId)).bind(2, score).bind(3, std::string_view(isoUtc(wallClock_(), false)));
    ok = store_->written(st.run(), "the score of " + leaderboardId);
  }
  // Called directly and before the caller's answer, which still waits in the queue; it runs only
  // after a write that succeeded.
  if (ok && onResultStored_) onResultStored_();
  // Captures no `this`, so unlike a sign-in the answer is still given if the client is gone by
  // then.
  queue_.post([done = std::move(done), ok] {
    if (done) done(ok);
  });
}

// Reports of 40, 100 and then 60 leave progress at 100 and the unlock date of the second. The time
// is bound every time, but the statement uses it only from 100 up.
void LocalGameServices::reportProgress(const std::string& achievementId, double percent,
                                       std::function<void(bool success)> done) {
  requireActive("reportProgress");
  core::trace("services", "achievement " + achievementId + " " + percentText(percent));
  bool ok = false;
  if (signedIn_) {
    store_->followPath();
    sql::Stmt& st = *store_->upsertAchievement;
    st.bind(1, std::string_view(achievementId)).bind(2, percent).bind(3, std::string_view(isoUtc(wallClock_(), false)));
    ok = store_->written(st.run(), "the achievement " + achievementId);
  }
  if (ok && onResultStored_) onResultStored_();
  queue_.post([done = std::move(done), ok] {
    if (done) done(ok);
  });
}

// Takes the copies the overlay draws from, so a result reported while the page is open appears at
// its next opening. open_ is set after the copies are complete, and the callback runs last, when
// the page counts as open. No sign-in is needed.
void LocalGameServices::showLeaderboardUI() {
  requireActive("showLeaderboardUI");
  core::trace("services", "leaderboard");
  shownScores_ = bestScores();
  shownAchievements_ = achievements();
  shownDisplay_ = displaySource_ ? displaySource_() : Display{};
  open_ = true;
  if (onDisplayOpened_) onDisplayOpened_();
}

// Keys missing from the file leave their fields empty, so a file without an account gives an empty
// Account.
LocalGameServices::Account LocalGameServices::account() const {
  Account a;
  sql::Stmt st(store_->db, kSelectMeta);
  for (auto [key, out] : {std::pair{"online.server", &a.server}, {"online.player", &a.player}, {"online.token", &a.token}}) {
    st.bind(1, std::string_view(key));
    if (st.next()) *out = st.text(0);
    // SQLite takes new bindings only on a statement that has been reset, and the next key uses the
    // same one.
    st.reset();
  }
  return a;
}

// Writes the account and clears the acknowledgements in one transaction. Otherwise a failure
// between the two could leave a new account with marks that belong to the old one, and its server
// would not be sent those results. Setting the same account again clears them as well.
bool LocalGameServices::setAccount(const Account& account) {
  store_->followPath();
  std::string error;
  bool ok = store_->db.exec("BEGIN", error);
  {
    // Lives in a block of its own so that it is gone before COMMIT or ROLLBACK runs. After the
    // first failure, `ok &&` skips the remaining writes.
    sql::Stmt st(store_->db, kSetMeta);
    for (auto [key, value] :
         {std::pair{"online.server", &account.server}, {"online.player", &account.player}, {"online.token", &account.token}})
      ok = ok && st.bind(1, std::string_view(key)).bind(2, std::string_view(*value)).run();
  }
  // From here every score and progress above 0 is pending again.
  ok = ok && store_->db.exec(kForgetAcknowledged, error);
  store_->db.exec(ok ? "COMMIT" : "ROLLBACK", error);
  return store_->written(ok, "the online account");
}

// The score goes into Pending as a real, since achievements share the type and their progress has
// fractions.
std::vector<LocalGameServices::Pending> LocalGameServices::pendingScores() const {
  std::vector<Pending> rows;
  sql::Stmt st(store_->db, kPendingScores);
  while (st.next()) rows.push_back({st.text(0), st.real(1), st.real(2)});
  return rows;
}

// Progress 75 with 50 acknowledged is listed; an achievement never reported has no row and is not.
std::vector<LocalGameServices::Pending> LocalGameServices::pendingAchievements() const {
  std::vector<Pending> rows;
  sql::Stmt st(store_->db, kPendingAchievements);
  while (st.next()) rows.push_back({st.text(0), st.real(1), st.real(2)});
  return rows;
}

// `best` is the server's figure and may differ from what was sent. If it is 5000 and 1200 is
// stored, nothing is pending until a score beats 5000; if 6000 was stored meanwhile, that stays
// pending.
void LocalGameServices::acknowledgeScore(const std::string& leaderboardId, std::int64_t best) {
  store_->followPath();
  sql::Stmt st(store_->db, kAcknowledgeScore);
  store_->written(st.bind(1, std::string_view(leaderboardId)).bind(2, best).run(), "what the server has of " + leaderboardId);
}

// Progress stored while the answer was on its way stays pending: 80 stored and 60 acknowledged
// leaves the row listed.
void LocalGameServices::acknowledgeAchievement(const std::string& achievementId, double percent) {
  store_->followPath();
  sql::Stmt st(store_->db, kAcknowledgeAchievement);
  store_->written(st.bind(1, std::string_view(achievementId)).bind(2, percent).run(),
                  "what the server has of " + achievementId);
}

std::vector<LocalGameServices::ScoreRow> LocalGameServices::bestScores() const {
  std::vector<ScoreRow> rows;
  sql::Stmt& st = *store_->selectScores;
  while (st.next()) rows.push_back({st.text(0), st.integer(1), st.text(2)});
  // next() ends the loop on an error as well as at the last row, and done() tells the two apart.
  // The rows read before an error are still returned.
  if (!st.done()) core::logError("services: cannot read the scores (" + store_->db.lastError() + ")");
  // The statement is kept in Store, so it has to be rewound for the next call; left in the middle
  // of a read it could also hold its lock on the file.
  st.reset();
  return rows;
}

// Works as bestScores does. An empty third field means the achievement is still locked.
std::vector<LocalGameServices::AchievementRow> LocalGameServices::achievements() const {
  std::vector<AchievementRow> rows;
  sql::Stmt& st = *store_->selectAchievements;
  while (st.next()) rows.push_back({st.text(0), st.real(1), st.text(2)});
  if (!st.done()) core::logError("services: cannot read the achievements (" + store_->db.lastError() + ")");
  st.reset();
  return rows;
}

// Handed on to the database object, whose followPath is what finds the file gone.
void LocalGameServices::setOnFolderMadeAgain(std::function<void()> call) { store_->db.setOnFolderMadeAgain(std::move(call)); }

// Asked at each opening of the page, so its texts can change between openings. Without a source
// the page has empty texts and names achievements by their stored ids.
void LocalGameServices::setDisplaySource(std::function<Display()> source) { displaySource_ = std::move(source); }

// The same object for the whole life of this client, open or not; the reference must not outlive
// the client.
core::Overlay& LocalGameServices::overlay() { return *overlay_; }

}  // namespace platform_local
