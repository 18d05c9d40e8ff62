#pragma once
// One running game: the chosen backends, the runtime and the overlays, wired together. The
// window loop and the headless driver both drive a Game.
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/data_dir_lock.h"
#include "app/options.h"
#include "core/draw.h"
#include "core/physics.h"
#include "core/platform.h"
#include "runtime/engine.h"

namespace platform_sdl {
class SdlAudio;
class SdlDevice;
}  // namespace platform_sdl

namespace platform_sqlite {
class SqliteStore;
}  // namespace platform_sqlite

namespace platform_local {
class LocalAdNetwork;
class LocalGameServices;
class LocalAnalytics;
}  // namespace platform_local

namespace platform_online {
class HttpTransport;
class OnlineServices;
}  // namespace platform_online

namespace app {

class NoticeOverlay;

// A problem with what the user gave us (a broken content pack, a scene file, an unusable data
// dir): printed as it stands, and the process ends with `exitCode`.
struct StartupError : std::runtime_error {
  StartupError(int code, const std::string& message) : std::runtime_error(message), exitCode(code) {}
  int exitCode;
};

// The data directory is played by another copy of the game; nothing in it was touched.
struct AlreadyRunning : StartupError {
  AlreadyRunning(const std::string& dataDir, const std::string& holder);
  std::string dataDir;
};

class Game {
 public:
  Game(const Options& options, bool headless);
  ~Game();

  // Loads the splash and runs its first frame at the clock's current time.
  void start();
  // Builds every scene file into a scratch engine; a broken one is a StartupError naming it.
  // The constructor does it unless checksScenesAtStart() says the first frame comes first.
  void checkScenes();
  // Starts the sound device of a windowed game; call once its first frame is shown.
  void openAudio();
  // One frame at the clock's current time: providers, then the runtime (only the work posted
  // from other threads while the scene is paused).
  void frame();
  // What the screen shows now: the scene, then the overlays on top.
  core::DrawList drawList();
  // A pointer press for the overlays first; false when none took it.
  bool overlayPress(float x, float y);
  // The player's input, as the window and the driver's `key` give it: the overlays first (the
  // topmost one that takes it), then the scene, which sees nothing while an overlay covers the
  // screen.
  void handleInput(const core::InputEvent& e);
  bool overlayAnimating() const;
  // A full-screen advertisement or the leaderboard display covers the scene: keys must not reach
  // the buttons beneath.
  bool overlayCovers() const;
  // The leaderboard display is up: it is still, and the scene beneath waits for it to close (as a
  // phone pauses a game under a service's own screen), so the window sleeps until input.
  bool scenePaused() const;
  // When the game next has work due: the engine's next wake, or while the scene is paused only
  // work posted from other threads.
  std::optional<core::Micros> nextWake() const;
  // When the notice on screen ends, so an idle window wakes to take it away.
  std::optional<core::Micros> noticeEndsAt() const;

  runtime::Engine& engine() { return *engine_; }
  core::Clock& clock() { return *clock_; }
  core::ManualClock* manualClock() { return manualClock_; }
  core::Store& store();
  // The stored value of a key as text, for the driver: absent, a value, or there but unreadable
  // (then `text` says why).
  struct StoredValue {
    enum class Kind { absent, value, unreadable } kind;
    std::string text;
  };
  StoredValue storedValue(const std::string& key);
  platform_local::LocalAdNetwork& adNetwork() { return *ads_; }
  platform_local::LocalGameServices& gameServices() { return *services_; }
  platform_online::OnlineServices* onlineServices() { return online_.get(); }
  // The system language from now on (a listed code: "en", "tr", "es"), as --lang sets it; false
  // for anything else.
  bool overrideLanguage(const std::string& choice);

 private:
  std::unique_ptr<DataDirLock> lock_;  // first in, last out: held while anything here uses the folder
  void wireProviderTexts();
  void goOnline(const Options& options);

  std::unique_ptr<core::Clock> clock_;
  core::ManualClock* manualClock_ = nullptr;
  std::unique_ptr<platform_sqlite::SqliteStore> store_;
  std::unique_ptr<core::Random> random_;
  std::unique_ptr<core::Resources> resources_;
  std::unique_ptr<core::Audio> audio_;
  platform_sdl::SdlAudio* sdlAudio_ = nullptr;  // the window's audio_, opened late
  std::unique_ptr<core::Device> device_;
  platform_sdl::SdlDevice* sdlDevice_ = nullptr;
  std::unique_ptr<NoticeOverlay> notices_;
  std::unique_ptr<core::MainQueue> queue_;
  std::unique_ptr<platform_local::LocalAdNetwork> ads_;
  std::unique_ptr<platform_local::LocalGameServices> services_;
  std::unique_ptr<platform_local::LocalAnalytics> analytics_;
  // With a services server: what the local services keep goes to it (none without one).
  std::unique_ptr<platform_online::HttpTransport> transport_;
  std::unique_ptr<platform_online::OnlineServices> online_;
  std::unique_ptr<core::Physics> physics_;  // before the engine: its bodies leave first
  std::unique_ptr<runtime::Engine> engine_;
  std::vector<core::Overlay*> overlays_;
  bool adWasUp_ = false;
  bool sessionStarted_ = false;
  core::Micros sessionStartedAt_ = 0;
};

// The scene files of assets/scenes/<index>-<name>.json.
std::map<int, std::string> findSceneFiles(const std::string& dir);

}  // namespace app
