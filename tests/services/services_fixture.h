/*
 * Replaces the platform under the service managers so that a test can check which calls they make
 * and in what order. The advertising and game-services fakes append a line for each call to a
 * journal that ServicesTest owns and take() empties, while analytics events are kept apart in
 * analytics_.sent. Advertisement events and game-services completions do not arrive by themselves:
 * a test delivers them with raise() and complete(). The managers keep static state, and the
 * advertisements they own write to the journal even on destruction, so the fixture resets
 * adManager and leaderboardManager before and after each test.
 */
#pragma once
// Fakes of the advertising SDK, the game-services client and the analytics service that write
// every call into one journal, and a fixture that installs them with a memory store and a
// scripted random source.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/platform.h"
#include "services/achievement_manager.h"
#include "services/ad_manager.h"
#include "services/event_manager.h"
#include "services/leaderboard_manager.h"
#include "tests/support/fakes.h"

// The private parts the tests reach.
struct adManagerTestAccess {
  static void setTesting(bool on) { adManager::isTesting = on; }
  static bool ShowAdsEnd() { return adManager::ShowAdsEnd(); }
  static bool ShowAdsMenu() { return adManager::ShowAdsMenu(); }
  static bool ShowAdsInGame() { return adManager::ShowAdsInGame(); }
};
struct leaderboardManagerTestAccess {
  static bool isloged() { return leaderboardManager::isloged; }
};
struct achievementManagerTestAccess {
  static std::string getAchievement(int rank) { return achievementManager::getAchievement(rank); }
};
struct eventManagerTestAccess {
  static void eventStartGame() { eventManager::eventStartGame(); }
};

namespace services_test {

using Journal = std::vector<std::string>;

// --- advertising SDK ---------------------------------------------------------------------------

class FakeBanner final : public core::ads::Banner {
 public:
  FakeBanner(Journal& j, std::string name) : j_(j), name_(std::move(name)) {}
  void load(const core::ads::Request&) override { j_.push_back(name_ + " load"); }
  void show() override { j_.push_back(name_ + " show"); }
  void hide() override { call("hide"); }
  void destroy() override {
    // Called before the flag is set, so the first destroy is recorded as a normal call and only
    // later ones throw.
    call("destroy");
    destroyed_ = true;
  }

 private:
  // Like the SDK: a destroyed banner throws on hide and destroy.
  void call(const char* what) {
    if (destroyed_) {
      // The failure is written down before the throw, so the journal shows it even when the
      // manager swallows the exception.
      j_.push_back(name_ + " " + what + " threw");
      throw std::runtime_error("destroyed banner");
    }
    j_.push_back(name_ + " " + what);
  }
  Journal& j_;
  std::string name_;
  bool destroyed_ = false;
};

class FakeInterstitial final : public core::ads::Interstitial {
 public:
  FakeInterstitial(Journal& j, std::string name, bool fills) : j_(j), name_(std::move(name)), fills_(fills) {}
  // Records the moment the owner drops the object, which lets tests check when a replaced
  // advertisement goes. It also means the journal must outlive it.
  ~FakeInterstitial() override { j_.push_back(name_ + " released"); }
  void load(const core::ads::Request&) override {
    j_.push_back(name_ + " load");
    // Loading ends at once, with the answer fixed at construction; changing FakeSdk::fills later
    // affects only advertisements created after that.
    loaded = fills_;
  }
  bool isLoaded() const override {
    j_.push_back(name_ + " loaded?");
    return loaded;
  }
  void show() override {
    j_.push_back(name_ + " show");
    // A shown advertisement is used up; a test that wants to show it again sets loaded itself.
    loaded = false;
  }
  bool loaded = false;

 private:
  Journal& j_;
  std::string name_;
  bool fills_;
};

class FakeRewarded final : public core::ads::Rewarded {
 public:
  // The order is the index into handlers_: loaded 0, opening 1, earned 2, closed 3. raise() casts
  // the value to that index, so a change here must be matched in the four subscribing methods.
  enum class Event { loaded, opening, earned, closed };
  FakeRewarded(Journal& j, std::string name, bool fills) : j_(j), name_(std::move(name)), fills_(fills) {}
  ~FakeRewarded() override { j_.push_back(name_ + " released"); }
  void onLoaded(core::ads::Handler h) override { subscribe("loaded", handlers_[0], std::move(h)); }
  void onOpening(core::ads::Handler h) override { subscribe("opening", handlers_[1], std::move(h)); }
  void onUserEarnedReward(core::ads::Handler h) override { subscribe("earned", handlers_[2], std::move(h)); }
  void onClosed(core::ads::Handler h) override { subscribe("closed", handlers_[3], std::move(h)); }
  void load(const core::ads::Request&) override {
    j_.push_back(name_ + " load");
    // Sets the state only; the loaded event comes when the test raises it.
    loaded = fills_;
  }
  bool isLoaded() const override {
    j_.push_back(name_ + " loaded?");
    return loaded;
  }
  void show() override {
    j_.push_back(name_ + " show");
    loaded = false;
  }
  // The SDK raises an event.
  void raise(Event e) {
    auto& h = handlers_[static_cast<int>(e)];
    // ASSERT_TRUE returns from raise() alone, so the test records the failure and carries on after
    // the call.
    ASSERT_TRUE(h) << "no handler subscribed";
    h(this, core::ads::EventArgs{});
  }
  bool loaded = false;

 private:
  void subscribe(const char* what, core::ads::Handler& slot, core::ads::Handler h) {
    j_.push_back(name_ + " subscribe " + what);
    // Each event has one slot, so a second subscription replaces the first.
    slot = std::move(h);
  }
  Journal& j_;
  std::string name_;
  bool fills_;
  core::ads::Handler handlers_[4];
};

class FakeSdk final : public core::ads::Sdk {
 public:
  explicit FakeSdk(Journal& j) : j_(j) {}
  // Whether new interstitials and rewarded advertisements load.
  bool fills = true;
  // Both pointers are borrowed: the unique_ptr handed out owns the object, and the pointer dangles
  // once that owner lets go.
  FakeInterstitial* lastInterstitial = nullptr;
  FakeRewarded* lastRewarded = nullptr;

  core::ads::Size anchoredAdaptiveBannerSize(int width) override {
    // Records the width asked for but answers with the same size whatever it is.
    j_.push_back("size " + std::to_string(width));
    return {1080, 170};
  }
  std::unique_ptr<core::ads::Banner> createBanner(const std::string& unit, core::ads::Size size,
                                                  core::ads::Position position) override {
    // Each format is numbered from 1, and the count runs on for as long as the fixture lives, even
    // across adManager::resetForTests().
    const std::string name = "banner" + std::to_string(++banners_);
    j_.push_back(name + " create " + unit + " " + std::to_string(size.width) + "x" + std::to_string(size.height) +
                 (position == core::ads::Position::bottom ? " bottom" : " top"));
    return std::make_unique<FakeBanner>(j_, name);
  }
  std::unique_ptr<core::ads::Interstitial> createInterstitial(const std::string& unit) override {
    const std::string name = "interstitial" + std::to_string(++interstitials_);
    j_.push_back(name + " create " + unit);
    auto i = std::make_unique<FakeInterstitial>(j_, name, fills);
    lastInterstitial = i.get();
    return i;
  }
  std::unique_ptr<core::ads::Rewarded> createRewarded(const std::string& unit) override {
    const std::string name = "rewarded" + std::to_string(++rewardeds_);
    j_.push_back(name + " create " + unit);
    auto r = std::make_unique<FakeRewarded>(j_, name, fills);
    lastRewarded = r.get();
    return r;
  }

 private:
  Journal& j_;
  int banners_ = 0, interstitials_ = 0, rewardeds_ = 0;
};

// --- game services -------------------------------------------------------------------------------

class FakeGameServices final : public core::GameServices {
 public:
  explicit FakeGameServices(Journal& j) : j_(j) {}
  // The call that throws next time it is made ("initialize", "reportScore", ...).
  std::set<std::string> throwing;
  // Completions not yet delivered, oldest first.
  std::vector<std::function<void(bool)>> pending;
  // -1 until a reportProgress gets through; the percentage is kept here because the journal line
  // carries only the id.
  double lastPercent = -1;

  void initialize(const core::GameServicesConfig&) override { call("initialize"); }
  void activate() override { call("activate"); }
  void authenticate(std::function<void(bool)> done) override {
    // Comes before the push, so a call that throws leaves no completion pending.
    call("authenticate");
    pending.push_back(std::move(done));
  }
  void reportScore(std::int64_t score, const std::string& id, std::function<void(bool)> done) override {
    // The line carries the score and the id, so the bare name is passed as well: that is what
    // throwing is searched for.
    call("reportScore " + std::to_string(score) + " " + id, "reportScore");
    pending.push_back(std::move(done));
  }
  void reportProgress(const std::string& id, double percent, std::function<void(bool)> done) override {
    call("reportProgress " + id, "reportProgress");
    lastPercent = percent;
    pending.push_back(std::move(done));
  }
  void showLeaderboardUI() override { call("showLeaderboardUI"); }

  // Delivers the oldest pending completion.
  void complete(bool success) {
    ASSERT_FALSE(pending.empty()) << "no completion pending";
    // The completion is taken off the list before it runs, because it may make another request,
    // which appends to pending.
    auto done = std::move(pending.front());
    pending.erase(pending.begin());
    done(success);
  }

 private:
  void call(const std::string& line, const std::string& kind = {}) {
    const std::string k = kind.empty() ? line : kind;
    // The name is not taken out after a throw, so the call fails each time until the test erases
    // it.
    if (throwing.count(k)) {
      j_.push_back(line + " threw");
      throw std::runtime_error(k + " failed");
    }
    j_.push_back(line);
  }
  Journal& j_;
};

// --- fixture -------------------------------------------------------------------------------------

class ServicesTest : public ::testing::Test {
 protected:
  ServicesTest()
      : sdk_(journal_),
        services_(journal_),
        scope_(core::Platform{.store = &store_,
                              .random = &random_,
                              .ads = &sdk_,
                              .gameServices = &services_,
                              .analytics = &analytics_}) {
    // Static state left by an earlier test in the same process is cleared before this one starts.
    adManager::resetForTests();
    leaderboardManager::resetForTests();
  }
  ~ServicesTest() override {
    // The facades' objects go before the fakes they write to.
    adManager::resetForTests();
    leaderboardManager::resetForTests();
  }

  // The journal since the last call, then empties it.
  Journal take() {
    Journal out;
    // The swap leaves journal_ empty but in place, so the references the fakes hold to it stay
    // good.
    out.swap(journal_);
    return out;
  }

  // Declared first so that it is built before the fakes that refer to it and destroyed after them.
  Journal journal_;
  testing_support::MemoryStore store_;
  testing_support::ScriptedRandom random_;
  FakeSdk sdk_;
  FakeGameServices services_;
  testing_support::FakeAnalytics analytics_;
  testing_support::TraceRecorder trace_;
  // Declared last so that it is destroyed first, while the fakes its platform points to still
  // exist.
  testing_support::PlatformScope scope_;
};

}  // namespace services_test
