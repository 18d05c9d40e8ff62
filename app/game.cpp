#include "app/game.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <filesystem>
#include <string_view>

#include "app/data_paths.h"
#include "app/notice_overlay.h"
#include "app/platform_parts.h"
#include "app/register_components.h"
#include "core/types.h"
#include "build_settings.h"
#include "core/trace.h"
#include "localization/service_texts.h"
#include "platform/local/local_ad_network.h"
#include "platform/local/local_analytics.h"
#include "platform/local/local_game_services.h"
#include "platform/physics/bullet_world.h"
#ifdef PITCHQUIZ_HAS_ONLINE
#include "platform/online/http_transport.h"
#include "platform/online/online_services.h"
#endif
#include "services/game_service_ids.h"
#include "platform/sdl/audio.h"
#include "platform/sdl/device.h"
#include "platform/sdl/resources.h"
#include "platform/sqlite/sqlite_store.h"
#include "core/content_file.h"
#include "progress/pack_id.h"
#include "progress/roster_pack.h"
#include "progress/utility_engine.h"
#include "runtime/scene_loader.h"
#include "services/achievement_manager.h"
#include "services/event_manager.h"

// A build without libcurl has no online services: these stand in for them, never made.
#ifndef PITCHQUIZ_HAS_ONLINE
namespace platform_online {
class OnlineServices {
 public:
  void tick() {}
  std::optional<core::Micros> nextWake() const { return std::nullopt; }
};
class HttpTransport {};
}  // namespace platform_online
#endif

namespace app {
namespace fs = std::filesystem;

namespace {

// The window's clock: time since the game started.
class SteadyClock final : public core::Clock {
 public:
  core::Micros now() const override {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace

namespace {

// The index of a scene file's name, INDEX-NAME.json (NAME of letters, digits, '_' and '-'), as
// its digits; empty when the name is not of that form. (Read by hand: a std::regex costs a
// page's start several milliseconds to build.)
std::string sceneIndexDigits(const std::string& file) {
  std::size_t i = 0;
  while (i < file.size() && file[i] >= '0' && file[i] <= '9') ++i;
  constexpr std::string_view kExtension = ".json";
  if (i == 0 || i >= file.size() || file[i] != '-' || file.size() < i + 2 + kExtension.size() ||
      file.compare(file.size() - kExtension.size(), kExtension.size(), kExtension) != 0)
    return {};
  for (std::size_t k = i + 1; k < file.size() - kExtension.size(); ++k) {
    const char c = file[k];
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!allowed) return {};
  }
  return file.substr(0, i);
}

}  // namespace

std::map<int, std::string> findSceneFiles(const std::string& dir) {
  std::map<int, std::string> out;
  std::error_code ec;
  for (auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string file = entry.path().filename().string();
    const std::string digits = sceneIndexDigits(file);
    if (digits.empty()) continue;
    const std::string where = entry.path().string();
    // Indices are small; a longer number is a file the game could never load.
    if (digits.size() > 9) throw StartupError(2, "pitchquiz: the scene index of " + where + " is too large");
    std::error_code st;
    const auto status = fs::status(entry.path(), st);
    if (st.value() == ELOOP) throw StartupError(2, "pitchquiz: the scene file " + where + " is a symbolic link loop");
    if (fs::is_directory(status)) throw StartupError(2, "pitchquiz: the scene file " + where + " is a folder");
    out[std::stoi(digits)] = where;
  }
  return out;
}

AlreadyRunning::AlreadyRunning(const std::string& dir, const std::string& holder)
    : StartupError(kAlreadyRunning, "pitchquiz: the game is already running on the data directory " + dir +
                                        (holder.empty() ? std::string() : " (process " + holder + ")") +
                                        "; close that copy first, or play another one with --data-dir DIR"),
      dataDir(dir) {}

Game::Game(const Options& options, bool headless) {
  registerComponents();
  progress::setRateShowEventSender(&eventManager::eventRateShow);

  const std::string dataDir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
  const std::string packDir = options.contentDir.empty() ? gameData().content : options.contentDir;
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec) throw StartupError(1, "pitchquiz: cannot create the data directory " + dataDir + ": " + ec.message());
  // Two copies on one folder would each write their own progress over the other's.
  lock_ = std::make_unique<DataDirLock>(DataDirLock::take(dataDir));
  if (lock_->outcome() == DataDirLock::Outcome::taken) throw AlreadyRunning(dataDir, lock_->holder());
  if (lock_->outcome() == DataDirLock::Outcome::unlocked)
    core::logWarning("lock: " + lock_->why() + "; another copy of the game could play this folder at the same time");
  else if (!lock_->why().empty())
    core::logInfo("lock: " + lock_->why() + "; the folder's own lock keeps a second copy out");

  if (headless) {
    auto manual = std::make_unique<core::ManualClock>();
    manualClock_ = manual.get();
    clock_ = std::move(manual);
  } else {
    clock_ = std::make_unique<SteadyClock>();
  }
  random_ = options.seed ? std::make_unique<core::StdRandom>(*options.seed) : std::make_unique<core::StdRandom>();
  queue_ = std::make_unique<core::MainQueue>();
  try {
    store_ = platform_sqlite::SqliteStore::open((fs::path(dataDir) / "progress.db").string());
    store_->setOnFolderMadeAgain([this, dataDir] { lock_->retake(dataDir); });
  } catch (const std::exception& e) {
    throw StartupError(1, std::string("pitchquiz: ") + e.what());
  }
  resources_ = makeResources(packDir, gameData().content);
  if (headless) {
    audio_ = std::make_unique<platform_sdl::NullAudio>();
  } else {
    // Opened after the first frame is on screen (openAudio): starting sound takes long.
    auto audio = std::make_unique<platform_sdl::SdlAudio>(nullptr, /*openNow=*/false);
    sdlAudio_ = audio.get();
    audio_ = std::move(audio);
  }
  useGameCatalogues();
  auto device = std::make_unique<platform_sdl::SdlDevice>(headless);
  if (!options.lang.empty()) device->overrideLanguage(options.lang);
  notices_ = std::make_unique<NoticeOverlay>(*clock_);
  device->setNoticeShower([this](const std::string& text, double seconds) { notices_->show(text, seconds); });
  sdlDevice_ = device.get();
  device_ = std::move(device);

  // What the network finishes on its thread reaches the game as work posted to the main queue,
  // which wakes a sleeping window.
  ads_ = std::make_unique<platform_local::LocalAdNetwork>(*clock_, *queue_, headless);
  services_ = std::make_unique<platform_local::LocalGameServices>((fs::path(dataDir) / "services.db").string(), *queue_,
                                                                  options.offline);
  wireProviderTexts();
  analytics_ = std::make_unique<platform_local::LocalAnalytics>((fs::path(dataDir) / "analytics.db").string(), *clock_);
  // Whichever file finds the folder removed first makes it again; the lock is taken there then.
  services_->setOnFolderMadeAgain([this, dataDir] { lock_->retake(dataDir); });
  analytics_->setOnFolderMadeAgain([this, dataDir] { lock_->retake(dataDir); });
  // Every event says which version and which pack it came from (the start has already checked
  // the roster; a pack that cannot be read here has no id).
  // The roster is read now, as the game starts; its id is worked out at the first event.
  auto roster = std::make_shared<core::ContentFile>(
      core::readContentFile((fs::path(packDir) / "roster.tsv").string(), core::kMaxRosterBytes));
  analytics_->setContextSource([roster] {
    const std::string pack = roster->ok() ? progress::packId(progress::checkRoster(roster->bytes).players) : "";
    return platform_local::EventContext{build_settings::appVersion, pack};
  });
  goOnline(options);
  // The notice goes on top: it tells about the tap just made, whatever covers the screen.
  overlays_ = {&ads_->bannerOverlay(), &services_->overlay(), &ads_->fullScreenOverlay(), notices_.get()};

  const std::string sceneDir =
      options.sceneDir.empty() ? gameData().scenes : options.sceneDir;
  auto sceneFiles = findSceneFiles(sceneDir);
  // The game moves between these three; one that is missing must stop it now, not at the switch.
  const std::pair<int, const char*> needed[] = {{scenes::splash, "splash"}, {scenes::menu, "menu"}, {scenes::game, "game"}};
  for (const auto& [index, what] : needed)
    if (!sceneFiles.count(index))
      throw StartupError(2, "pitchquiz: no " + std::string(what) + " scene (" + std::to_string(index) +
                                "-<name>.json) in " + sceneDir);
  physics_ = std::make_unique<platform_physics::BulletWorld>();
  engine_ = std::make_unique<runtime::Engine>(std::move(sceneFiles));
  engine_->setPhysics(physics_.get());

  core::Platform& p = core::platform();
  p.store = store_.get();
  p.random = random_.get();
  p.clock = clock_.get();
  p.scenes = engine_.get();
  p.resources = resources_.get();
  p.audio = audio_.get();
  p.device = device_.get();
  p.mainQueue = queue_.get();
  p.ads = ads_.get();
  p.gameServices = services_.get();
  p.analytics = analytics_.get();

  if (checksScenesAtStart()) checkScenes();
}

// With a services server named (--services, else the build's own), the local services' results
// and events go to it as well; without one nothing leaves the device.
void Game::goOnline(const Options& options) {
  const std::string server = options.services.empty() ? std::string(build_settings::servicesUrl) : options.services;
  if (server.empty()) return;
#ifdef PITCHQUIZ_HAS_ONLINE
  transport_ = options.offline ? platform_online::makeOfflineTransport(*queue_) : platform_online::makeHttpTransport(*queue_);
  online_ = std::make_unique<platform_online::OnlineServices>(
      platform_online::OnlineServices::Settings{server, gameServiceIds::leaderboard_leaderboard}, *transport_, *clock_,
      *services_, *analytics_);
#else
  core::logWarning("services: this build has no online services (built without libcurl); playing on this device only");
#endif
}

void Game::checkScenes() {
  try {
    engine_->validateScenes();
  } catch (const runtime::SceneError& e) {
    throw StartupError(2, std::string("pitchquiz: ") + e.what());
  }
}

// The providers draw their own screens; their words come from the game's tables, in the player's
// language at the moment a screen opens.
void Game::wireProviderTexts() {
  using localization::serviceText;
  services_->setDisplaySource([] {
    platform_local::LocalGameServices::Display d;
    d.title = serviceText("lbtitle");
    d.signedOut = serviceText("lbsignedout");
    d.best = serviceText("lbbest");
    d.noScore = serviceText("lbnoscore");
    d.achievementsTitle = serviceText("lbachievements");
    d.unlocked = serviceText("lbunlocked");
    d.close = serviceText("lbclose");
    d.worldTop = serviceText("lbworldtop");
    d.aroundYou = serviceText("lbaround");
    d.worldRank = serviceText("lbworldrank");
    d.ofPlayers = localization::playersText;
    d.you = serviceText("lbyou");
    d.noRank = serviceText("lbnorank");
    d.loading = serviceText("lbloading");
    d.offline = serviceText("lboffline");
    for (const services::AchievementMilestone& m : services::achievementMilestones())
      d.achievements.push_back({m.id, localization::achievementName(m.number)});
    return d;
  });
  ads_->setTextSource([] {
    platform_local::LocalAdNetwork::Texts t;
    t.ad = serviceText("ad");
    t.rewardEarned = serviceText("rewardearned");
    t.watchToEarn = serviceText("rewardwatch");
    t.moreGames = serviceText("bannermore");
    t.play = serviceText("bannerplay");
    return t;
  });
}

Game::~Game() {
  engine_.reset();  // a question left on screen says so as its screen goes, before the session ends
  if (sessionStarted_) eventManager::eventSessionEnd(static_cast<double>(clock_->now() - sessionStartedAt_) / 1e6);
  core::platform() = {};
}

void Game::start() {
  // The session is this run of the game: it ends as the game does (the window closed, the script
  // ended); a run that is killed has its end told at the next start.
  sessionStartedAt_ = clock_->now();
  sessionStarted_ = true;
  eventManager::eventSessionStart();
  try {
    engine_->loadSceneNow(scenes::splash);
  } catch (const runtime::SceneError& e) {
    throw StartupError(2, std::string("pitchquiz: ") + e.what());
  }
  frame();
}

void Game::openAudio() {
  if (sdlAudio_) sdlAudio_->open();
}

void Game::frame() {
  ads_->tick();
  if (online_) online_->tick();
  // The scene waits under the leaderboard display; work posted from other threads still runs.
  if (scenePaused()) {
    queue_->drain();
    return;
  }
  engine_->frame();
  // A notice is about the screen it was shown on: a full-screen advertisement that opens over it
  // takes it away, so it never hides that advertisement's close control.
  const bool adUp = ads_->fullScreenOnScreen();
  if (adUp && !adWasUp_) notices_->dismiss();
  adWasUp_ = adUp;
}

core::DrawList Game::drawList() {
  core::DrawList list = engine_->draw();
  for (core::Overlay* o : overlays_) o->draw(list);
  return list;
}

bool Game::overlayPress(float x, float y) {
  for (auto it = overlays_.rbegin(); it != overlays_.rend(); ++it)
    if ((*it)->press(x, y)) {
      engine_->flush();
      return true;
    }
  return false;
}

void Game::handleInput(const core::InputEvent& e) {
  using T = core::InputEvent::Type;
  // A rewarded advertisement's countdown holds while the window cannot be seen: the reward is
  // for watching it.
  if (e.type == T::away || e.type == T::back) return ads_->setAway(e.type == T::away);
  if (e.type == T::pointerUp && overlayPress(e.x, e.y)) {
    engine_->handleInput({T::pointerUp, -1, -1});  // the scene's pressed button lets go
    return;
  }
  const bool isKey = e.type == T::keyNext || e.type == T::keyPrevious || e.type == T::keyActivate ||
                     e.type == T::keyBack || e.type == T::shortcut;
  if (isKey)
    for (auto it = overlays_.rbegin(); it != overlays_.rend(); ++it)
      if ((*it)->key(e)) {
        engine_->flush();
        return;
      }
  // A full-screen ad or the leaderboard takes the input; keys must not reach the buttons beneath.
  if ((overlayAnimating() || overlayCovers()) && e.type != T::pointerUp) return;
  engine_->handleInput(e);
}

bool Game::overlayAnimating() const {
  for (core::Overlay* o : overlays_)
    if (o->animating()) return true;
  return false;
}

bool Game::overlayCovers() const { return ads_->fullScreenOnScreen() || services_->leaderboardOpen(); }

bool Game::scenePaused() const { return services_->leaderboardOpen() && !ads_->fullScreenOnScreen(); }

std::optional<core::Micros> Game::nextWake() const {
  std::optional<core::Micros> wake;
  if (!scenePaused()) wake = engine_->nextWake();
  else if (!queue_->empty()) wake = clock_->now();
  // The online services' next exchange (a resend after its wait, the next score).
  if (const auto online = online_ ? online_->nextWake() : std::nullopt) wake = wake ? std::min(*wake, *online) : *online;
  return wake;
}

bool Game::overrideLanguage(const std::string& choice) { return sdlDevice_->overrideLanguage(choice); }

std::optional<core::Micros> Game::noticeEndsAt() const { return notices_->endsAt(); }

core::Store& Game::store() { return *store_; }

Game::StoredValue Game::storedValue(const std::string& key) {
  using Kind = platform_sqlite::SqliteStore::Lookup::Kind;
  const auto found = store_->lookup(key);
  switch (found.kind) {
    case Kind::absent:
      return {StoredValue::Kind::absent, {}};
    case Kind::integer:
    case Kind::text:
      return {StoredValue::Kind::value, found.text};
    case Kind::unreadable:
      break;
  }
  return {StoredValue::Kind::unreadable, found.text};
}

}  // namespace app
