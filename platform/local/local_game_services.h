#pragma once
// The embedded game-services client: sign-in, one leaderboard per id, achievements, and a
// leaderboard display drawn as an overlay.
//
// Sign-in succeeds unless the client is offline. For scripted runs setSigninMode() makes the next
// sign-ins succeed, fail, or wait (hold) until releaseSignins(), which completes the waiting ones
// as a sign-in normally would. Reports succeed while signed in; signed out (or offline) they fail.
// Every completion is posted to the main queue, so it runs on the main thread, in a later frame
// than the call.
//
// Storage: one SQLite file (prepared statements only) with the best score of each leaderboard and
// the date it was made, and each achievement's progress with the date it was unlocked. A file
// that cannot be opened is logged and this session's results are kept in memory; a write that
// fails is logged and its report completes as failed. A file removed with its folder while the
// game runs is made again at the next report, with every result stored so far.
//
// Trace ("services" kind), for each call that reaches the client: "signin", "score SCORE ID",
// "achievement ID PROGRESS" (progress as 100, 37.5), "leaderboard".
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/draw.h"
#include "core/game_services.h"
#include "core/main_queue.h"

namespace platform_local {

class LocalGameServices final : public core::GameServices {
 public:
  enum class SigninMode { ok, fail, hold };
  using WallClock = std::function<std::chrono::system_clock::time_point()>;

  struct ScoreRow {
    std::string leaderboard;
    std::int64_t score = 0;
    std::string date;  // ISO 8601, UTC
  };
  struct AchievementRow {
    std::string id;
    double progress = 0;
    std::string unlocked;  // ISO 8601, UTC; empty while below 100
  };

  // The close button of the leaderboard display, in canvas coordinates.
  static constexpr core::Rect kCloseButton{290, 1722, 500, 152};  // at least 48 CSS px high on a 360 px wide phone

  // What the display says, in the player's language, and the achievements it lists.
  struct Display {
    std::string title = "LEADERBOARD";
    std::string signedOut = "Not signed in";
    std::string best = "BEST SCORE";
    std::string noScore = "No score yet";
    std::string achievementsTitle = "ACHIEVEMENTS";
    std::string unlocked = "unlocked";
    std::string close = "CLOSE";
    // The world's leaderboard, when the game plays with the online services.
    std::string worldTop = "WORLD TOP 10";
    std::string aroundYou = "AROUND YOU";
    std::string worldRank = "WORLD RANK";
    // "of 120 players", in the plural form the number takes in the player's language.
    std::function<std::string(std::uint64_t players)> ofPlayers = [](std::uint64_t n) {
      return "of " + std::to_string(n) + (n == 1 ? " player" : " players");
    };
    std::string you = "YOU";
    std::string noRank = "No world rank yet";
    std::string loading = "Reaching the world leaderboard...";
    std::string offline = "Offline: showing your best on this device";
    // The console's achievements in the order they are listed: id and display name. The stored
    // achievements that are not among them follow by id; without any, only stored ones show.
    struct Achievement {
      std::string id;
      std::string name;
    };
    std::vector<Achievement> achievements;
  };

  // The world's leaderboard as the online services last read it (platform/online).
  struct WorldEntry {
    std::int64_t rank = 0;
    std::string player;  // the public id
    std::int64_t score = 0;
  };
  struct WorldBoard {
    enum class State { none, loading, online, offline };
    State state = State::none;  // none: no services server, the display is the device's alone
    std::vector<WorldEntry> top, around;
    std::optional<WorldEntry> me;
    std::int64_t players = 0;
  };

  // The online services' account on this install and the server it belongs to. The token is a
  // secret: it is kept here and nowhere else, and never logged.
  struct Account {
    std::string server, player, token;
  };
  // A result the server has not acknowledged yet: the value kept here and what it acknowledged.
  struct Pending {
    std::string id;
    double value = 0;
    double acknowledged = 0;
  };

  // `dbPath`: the file of results (created when missing). `wallClock` dates the results.
  LocalGameServices(const std::string& dbPath, core::MainQueue& queue, bool offline,
                    WallClock wallClock = std::chrono::system_clock::now);
  ~LocalGameServices() override;
  LocalGameServices(const LocalGameServices&) = delete;
  LocalGameServices& operator=(const LocalGameServices&) = delete;

  // The client. authenticate, the reports and the display throw std::logic_error until the
  // client has been initialised and activated.
  void initialize(const core::GameServicesConfig& config) override;
  void activate() override;
  void authenticate(std::function<void(bool success)> done) override;
  void reportScore(std::int64_t score, const std::string& leaderboardId, std::function<void(bool success)> done) override;
  void reportProgress(const std::string& achievementId, double percent, std::function<void(bool success)> done) override;
  void showLeaderboardUI() override;

  // The online services' side of the file. An account set here is a new one: every result kept
  // is unacknowledged again, and waits to be sent to it.
  Account account() const;
  bool setAccount(const Account& account);
  std::vector<Pending> pendingScores() const;
  std::vector<Pending> pendingAchievements() const;
  // The server's best of a leaderboard (it keeps the highest); an achievement's stored percent.
  void acknowledgeScore(const std::string& leaderboardId, std::int64_t best);
  void acknowledgeAchievement(const std::string& achievementId, double percent);
  // Called on the main thread after a result is stored, and when the display opens.
  void setOnResultStored(std::function<void()> call) { onResultStored_ = std::move(call); }
  void setOnDisplayOpened(std::function<void()> call) { onDisplayOpened_ = std::move(call); }
  // What the display shows of the world from now on (an open display shows it at once).
  void setWorldBoard(WorldBoard board) { world_ = std::move(board); }
  const WorldBoard& worldBoard() const { return world_; }

  // Scripting.
  void setSigninMode(SigninMode mode);
  // Completes every held sign-in: success, unless offline.
  void releaseSignins();
  std::size_t heldSignins() const { return held_.size(); }

  bool signedIn() const { return signedIn_; }
  bool leaderboardOpen() const { return open_; }

  // What the display lists: best scores by leaderboard, achievements by id.
  std::vector<ScoreRow> bestScores() const;
  std::vector<AchievementRow> achievements() const;

  // Called once the folder of the file was made again after it was removed (the app takes its
  // lock there).
  void setOnFolderMadeAgain(std::function<void()> call);

  // Asked each time the display opens (a display already open keeps its words); until it is set
  // the display speaks English and lists the stored achievements by id.
  void setDisplaySource(std::function<Display()> source);

  // The leaderboard display; while open it takes every press, and its close button closes it. It
  // is still: it asks for no frames of its own.
  core::Overlay& overlay();

  struct Store;

 private:
  void requireActive(const char* call) const;
  void completeSignin(std::function<void(bool)> done, bool success);

  core::MainQueue& queue_;
  const bool offline_;
  WallClock wallClock_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<core::Overlay> overlay_;
  SigninMode mode_ = SigninMode::ok;
  std::vector<std::function<void(bool)>> held_;
  bool initialized_ = false;
  bool active_ = false;
  bool signedIn_ = false;
  bool open_ = false;
  std::vector<ScoreRow> shownScores_;
  std::vector<AchievementRow> shownAchievements_;
  std::function<Display()> displaySource_;
  std::function<void()> onResultStored_, onDisplayOpened_;
  WorldBoard world_;
  Display shownDisplay_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // for completions still in the queue

  friend class LeaderboardOverlay;
};

}  // namespace platform_local
