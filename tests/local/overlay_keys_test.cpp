// The keys on the embedded providers' overlays: a player without a mouse closes an
// advertisement once it may be closed, and the leaderboard display, with Esc or Enter; while
// one is up it takes every key, so nothing beneath it moves or presses.
#include <gtest/gtest.h>

#include "local_fixture.h"
#include "platform/local/local_ad_network.h"
#include "platform/local/local_game_services.h"
#include "tests/support/fakes.h"

namespace local_test {
namespace {

using platform_local::LocalAdNetwork;
using platform_local::LocalGameServices;
using T = core::InputEvent::Type;

constexpr core::Micros kOneSecond = 1'000'000;

// Both tests loop over this list, so a key type missing here is checked by neither.
const T kEveryKey[] = {T::keyNext, T::keyPrevious, T::keyActivate, T::keyBack, T::shortcut};

// With both load delays at zero, a load needs only waitForWorker() to finish; the manual clock
// doesn't have to move first.
LocalAdNetwork::Settings windowMode() {
  LocalAdNetwork::Settings s;
  s.minLoadDelay = s.maxLoadDelay = std::chrono::milliseconds(0);
  return s;
}

// The other three key types must be taken without closing anything.
bool closes(T key) { return key == T::keyActivate || key == T::keyBack; }

TEST(OverlayKeys, AnAdvertisementClosesOnEscOrEnterOnceItMayBeClosed) {
  struct Case {
    const char* what;
    bool rewarded;
    core::Micros watched;  // how long the viewer watched before the key
    bool closable;
  };
  // The two rewarded rows bracket the moment of earning: still locked at 4 seconds, closable at 5.
  const Case cases[] = {
      {"an interstitial, at once", false, 0, true},
      {"a rewarded one before it has earned", true, 4 * kOneSecond, false},
      {"a rewarded one once it has earned", true, 5 * kOneSecond, true},
  };
  for (const Case& c : cases) {
    for (T key : kEveryKey) {
      SCOPED_TRACE(std::string(c.what) + ", key " + std::to_string(static_cast<int>(key)));
      // Clock, queue and network are new for each key, since a closing key ends the advertisement
      // and would spoil the next round.
      core::ManualClock clock;
      core::MainQueue queue;
      testing_support::TraceRecorder trace;
      LocalAdNetwork net(clock, queue, windowMode());
      std::unique_ptr<core::ads::Interstitial> interstitial;
      std::unique_ptr<core::ads::Rewarded> rewarded;
      if (c.rewarded) {
        rewarded = net.createRewarded("r");
        rewarded->load({});
        net.waitForWorker();
        rewarded->show();
      } else {
        interstitial = net.createInterstitial("i");
        interstitial->load({});
        net.waitForWorker();
        interstitial->show();
      }
      ASSERT_TRUE(net.fullScreenOnScreen());
      // Moving the clock does nothing by itself: tick() lets the network see the new time, and the
      // wait and drain finish any work that follows before the key arrives.
      clock.advance(c.watched);
      net.tick();
      net.waitForWorker();
      queue.drain();
      EXPECT_TRUE(net.fullScreenOverlay().key({key, 0, 0, key == T::shortcut ? "h" : ""})) << "every key is taken";
      net.waitForWorker();
      queue.drain();
      // A rewarded one at 4 seconds stays up on keyBack, as closable is false; at 5 seconds
      // keyBack removes it, while keyNext still leaves it up.
      EXPECT_EQ(net.fullScreenOnScreen(), !(c.closable && closes(key)));
    }
  }
  core::ManualClock clock;
  core::MainQueue queue;
  LocalAdNetwork net(clock, queue, windowMode());
  EXPECT_FALSE(net.fullScreenOverlay().key({T::keyActivate})) << "nothing up, nothing taken";
  EXPECT_FALSE(net.bannerOverlay().key({T::keyActivate})) << "the banner never takes keys";
}

TEST(OverlayKeys, TheLeaderboardClosesOnEscOrEnterAndTakesEveryKeyWhileOpen) {
  TempDir dir;
  core::MainQueue queue;
  testing_support::TraceRecorder trace;
  LocalGameServices services(dir.file("services.db"), queue, /*offline=*/false);
  services.initialize({});
  services.activate();
  core::Overlay& o = services.overlay();
  // One services object serves all the rounds, so each must end with the leaderboard closed or the
  // next round's first check fails.
  for (T key : kEveryKey) {
    SCOPED_TRACE(static_cast<int>(key));
    EXPECT_FALSE(o.key({key})) << "closed, it takes nothing";
    services.showLeaderboardUI();
    EXPECT_TRUE(o.key({key, 0, 0, key == T::shortcut ? "m" : ""}));
    EXPECT_EQ(services.leaderboardOpen(), !closes(key));
    // After keyNext, keyPrevious or shortcut it is still open, so keyBack closes it here.
    if (services.leaderboardOpen()) {
      EXPECT_TRUE(o.key({T::keyBack}));
    }
    EXPECT_FALSE(services.leaderboardOpen());
  }
}

}  // namespace
}  // namespace local_test
