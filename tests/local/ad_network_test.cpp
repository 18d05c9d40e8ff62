// The embedded ad network on a manual clock: loads, fill, the rewarded events and the thread they
// come on, the countdown, closing early, the overlays and the trace.
#include <atomic>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>

#include "build_settings.h"
#include "platform/local/local_ad_network.h"
#include "services/ad_manager.h"
#include "tests/support/fakes.h"

namespace local_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using platform_local::LocalAdNetwork;

// Drives the local ad network through its public calls and checks flags, handler events, drawn
// overlays and trace lines. In deterministic mode a load completes at tick() and a rewarded ad
// moves on by scriptEarn() and scriptClose(); in window mode a worker completes loads, and the
// clock and presses on the overlay decide. Events are raised by the network but their handlers are
// posted to the main queue, so a test lets the worker finish, drains the queue and then reads
// Events. The clock, queue and trace are shared through the fixture.
constexpr core::Micros kSecond = 1'000'000;

// What the handlers of a rewarded advertisement saw, and on which thread they ran.
struct Events {
  // Guards names and threads together, so that entry i of one belongs to entry i of the other even
  // if handlers run on different threads.
  std::mutex mutex;
  std::vector<std::string> names;
  std::vector<std::thread::id> threads;

  void attach(core::ads::Rewarded& ad) {
    ad.onLoaded(handler("loaded"));
    ad.onOpening(handler("opening"));
    ad.onUserEarnedReward(handler("earned"));
    ad.onClosed(handler("closed"));
  }
  // The handler keeps a pointer to this object and its own copy of the name, so it must not run
  // once the Events is gone. It records the thread it runs on, which is how the tests tell a
  // posted handler from one called directly on the worker.
  core::ads::Handler handler(std::string name) {
    return [this, name](void*, const core::ads::EventArgs&) {
      std::lock_guard lock(mutex);
      names.push_back(name);
      threads.push_back(std::this_thread::get_id());
    };
  }
  std::vector<std::string> seen() {
    std::lock_guard lock(mutex);
    return names;
  }
};

class AdNetworkTest : public ::testing::Test {
 protected:
  static LocalAdNetwork::Settings deterministic() {
    LocalAdNetwork::Settings s;
    s.deterministic = true;
    return s;
  }
  // Window mode with loads that complete as soon as the worker gets to them.
  static LocalAdNetwork::Settings window() {
    LocalAdNetwork::Settings s;
    // Equal bounds of zero leave no delay to wait out, so waitForWorker() is enough to see a load
    // finished without moving the manual clock.
    s.minLoadDelay = s.maxLoadDelay = std::chrono::milliseconds(0);
    return s;
  }
  void advance(core::Micros d) { clock_.advance(d); }
  std::vector<std::string> ads() const { return trace_.of("ads"); }
  // Draws into a new list at each call, so the result is the overlay as it stands now. An empty
  // list means that nothing is up.
  static std::vector<core::DrawItem> drawn(core::Overlay& o) {
    core::DrawList list;
    o.draw(list);
    return list;
  }
  static bool hasSprite(const core::DrawList& list, const std::string& sprite) {
    return std::any_of(list.begin(), list.end(), [&](const core::DrawItem& d) { return d.sprite == sprite; });
  }
  static std::vector<std::string> texts(const core::DrawList& list) {
    std::vector<std::string> out;
    for (auto& d : list)
      if (d.kind == core::DrawItem::Kind::text) out.push_back(d.text);
    return out;
  }
  // Presses the middle of the close button, well away from its edges, and also checks that the
  // overlay took the press.
  static void pressClose(core::Overlay& o) {
    const core::Rect& r = LocalAdNetwork::kCloseButton;
    EXPECT_TRUE(o.press(r.x + r.w / 2, r.y + r.h / 2));
  }

  // The worker done, and the handlers it posted run, as the next frame would run them.
  std::vector<std::string> seen(Events& events) {
    // This drains the queue but does not wait for the worker. In window mode call settle() or
    // waitForWorker() first, or an event still being raised is missed.
    queue_.drain();
    return events.seen();
  }
  void settle(LocalAdNetwork& net) {
    // The worker goes first because it is what posts the handlers. Draining before it finished
    // could leave some of them in the queue.
    net.waitForWorker();
    queue_.drain();
  }

  core::ManualClock clock_;
  core::MainQueue queue_;  // before the networks: it outlives them
  testing_support::TraceRecorder trace_;
};

TEST_F(AdNetworkTest, ALoadCompletesAtTheNextTickAndNotBefore) {
  LocalAdNetwork net(clock_, queue_, deterministic());
  auto ad = net.createInterstitial("unit-i");
  ad->load({});
  EXPECT_FALSE(ad->isLoaded());
  net.tick();
  EXPECT_TRUE(ad->isLoaded());
  // The two "loaded" lines come from the two isLoaded() calls above, the first of which answered
  // false. The line records the question, not the answer or the completed load.
  EXPECT_THAT(ads(), ElementsAre("interstitial create unit-i", "interstitial load", "interstitial loaded",
                                 "interstitial loaded"));
}

TEST_F(AdNetworkTest, FillIsTakenWhenTheRequestIsMade) {
  struct Case {
    bool atRequest, atTick, loaded;
  };
  // The second and third cases tell the two moments apart: fill on at the request and off at the
  // tick still loads, while off and then on does not.
  for (const Case& c : {Case{true, true, true}, Case{true, false, true}, Case{false, true, false}, Case{false, false, false}}) {
    SCOPED_TRACE(std::string("fill ") + (c.atRequest ? "on" : "off") + " at the request, " + (c.atTick ? "on" : "off") +
                 " at the tick");
    LocalAdNetwork net(clock_, queue_, deterministic());
    EXPECT_TRUE(net.fill()) << "fill is on by default";
    net.setFill(c.atRequest);
    auto interstitial = net.createInterstitial("i");
    auto rewarded = net.createRewarded("r");
    Events events;
    events.attach(*rewarded);
    interstitial->load({});
    rewarded->load({});
    net.setFill(c.atTick);
    // One tick completes a filled load. The further two show that an unfilled request is not tried
    // again later, and that a filled one raises "loaded" once.
    for (int i = 0; i < 3; ++i) net.tick();
    EXPECT_EQ(interstitial->isLoaded(), c.loaded);
    EXPECT_EQ(rewarded->isLoaded(), c.loaded);
    EXPECT_EQ(seen(events), c.loaded ? std::vector<std::string>{"loaded"} : std::vector<std::string>{})
        << "an unfilled request raises nothing";
  }
}

TEST_F(AdNetworkTest, ANewerLoadReplacesTheOneInFlight) {
  LocalAdNetwork net(clock_, queue_, deterministic());
  auto ad = net.createRewarded("r");
  Events events;
  events.attach(*ad);
  ad->load({});
  // The second request is made before any tick, so both would be due at the same one. A single
  // "loaded" event shows that the first was dropped and not completed alongside.
  ad->load({});
  net.tick();
  EXPECT_TRUE(ad->isLoaded());
  EXPECT_EQ(seen(events), std::vector<std::string>{"loaded"});
}

TEST_F(AdNetworkTest, ARewardedCycleRaisesEveryEventOnTheWorkerRunsItsHandlersOnTheMainThreadAndTracesIt) {
  LocalAdNetwork net(clock_, queue_, deterministic());
  auto ad = net.createRewarded("unit-r");
  Events events;
  events.attach(*ad);
  ad->load({});
  net.tick();
  ASSERT_TRUE(ad->isLoaded());
  ad->show();
  EXPECT_TRUE(net.rewardedOnScreen());
  EXPECT_FALSE(ad->isLoaded()) << "shown once";
  // Ten seconds is twice the five-second countdown of window mode, so an ad still on screen with
  // nothing earned shows that the clock has no say here.
  for (int i = 0; i < 10; ++i) {  // 10 s of frames: the script decides, not the countdown
    advance(kSecond);
    net.tick();
  }
  EXPECT_TRUE(net.rewardedOnScreen());
  EXPECT_EQ(seen(events), (std::vector<std::string>{"loaded", "opening"}));
  net.scriptEarn();
  EXPECT_TRUE(net.rewardedOnScreen()) << "earning does not close it";
  net.scriptClose();
  EXPECT_FALSE(net.rewardedOnScreen());
  EXPECT_EQ(seen(events), (std::vector<std::string>{"loaded", "opening", "earned", "closed"}));
  for (std::thread::id t : events.threads) EXPECT_EQ(t, std::this_thread::get_id()) << "posted to the main queue";
  // The event lines are written when the network raises the event, ahead of the handlers. The
  // "rewarded loaded" after "opening" is the isLoaded() call made after show(), which answered
  // false but is traced all the same.
  EXPECT_THAT(ads(), ElementsAre("rewarded create unit-r", "rewarded load", "rewarded event loaded", "rewarded loaded",
                                 "rewarded show", "rewarded event opening", "rewarded loaded", "rewarded event earned",
                                 "rewarded event closed"));
}

TEST_F(AdNetworkTest, ClosingBeforeEarningEarnsNothing) {
  LocalAdNetwork net(clock_, queue_, deterministic());
  auto ad = net.createRewarded("r");
  Events events;
  events.attach(*ad);
  ad->load({});
  net.tick();
  ad->show();
  // Closing comes first on purpose: the later scriptEarn() finds no ad on screen and must not add
  // "earned" after "closed".
  net.scriptClose();
  net.scriptEarn();  // nothing on screen any more
  EXPECT_EQ(seen(events), (std::vector<std::string>{"loaded", "opening", "closed"}));
}

TEST_F(AdNetworkTest, ShowingWhatIsNotLoadedDoesNothing) {
  LocalAdNetwork net(clock_, queue_, deterministic());
  auto rewarded = net.createRewarded("r");
  Events events;
  events.attach(*rewarded);
  rewarded->show();
  auto interstitial = net.createInterstitial("i");
  interstitial->show();
  EXPECT_FALSE(net.fullScreenOnScreen());
  EXPECT_THAT(seen(events), IsEmpty());
}

TEST_F(AdNetworkTest, AReleasedAdvertisementRaisesNothingMore) {
  LocalAdNetwork net(clock_, queue_, deterministic());
  Events events;
  {
    // The ad goes out of scope with its load still pending, so the tick that follows has a request
    // whose owner is gone and must raise nothing for it.
    auto ad = net.createRewarded("r");
    events.attach(*ad);
    ad->load({});
  }
  net.tick();
  EXPECT_THAT(seen(events), IsEmpty());
  // Raised, its handler waiting in the main queue, then let go: the handler does not run.
  auto ad = net.createRewarded("r2");
  events.attach(*ad);
  ad->load({});
  net.tick();
  // Proves that a handler really is waiting. Without this check the empty result below would also
  // pass if the event had never been raised.
  ASSERT_FALSE(queue_.empty());
  ad.reset();
  EXPECT_THAT(seen(events), IsEmpty());
}

TEST_F(AdNetworkTest, ObjectsThatOutliveTheNetworkAnswerNotLoadedAndDoNothing) {
  auto net = std::make_unique<LocalAdNetwork>(clock_, queue_, deterministic());
  auto rewarded = net->createRewarded("r");
  auto interstitial = net->createInterstitial("i");
  auto banner = net->createBanner("b", net->anchoredAdaptiveBannerSize(core::ads::kFullWidth), core::ads::Position::bottom);
  rewarded->load({});
  interstitial->load({});
  net->tick();
  // The network goes before the objects it handed out. They must notice this themselves, since
  // their owners can still call them.
  net.reset();
  // Drops the create and load lines, so the final check covers just the calls made after the
  // network is gone. Even isLoaded(), which is traced while the network lives, must write nothing
  // then.
  trace_.clear();
  EXPECT_FALSE(rewarded->isLoaded());
  EXPECT_FALSE(interstitial->isLoaded());
  EXPECT_NO_THROW(rewarded->show());
  EXPECT_NO_THROW(interstitial->load({}));
  // The banner differs from the other two kinds: its calls throw once there is no network behind
  // it, so a caller has to be ready for that.
  EXPECT_THROW(banner->hide(), std::exception) << "the facade ignores this one";
  EXPECT_THAT(trace_.events, IsEmpty());
}

TEST_F(AdNetworkTest, HeadlessInterstitialsCloseAsTheyAreShown) {
  LocalAdNetwork net(clock_, queue_, deterministic());
  auto ad = net.createInterstitial("i");
  ad->load({});
  net.tick();
  // In deterministic mode show() opens and closes the interstitial in one call, so a script never
  // has to dismiss it. The load is used up as well, and another show needs a new load().
  ad->show();
  EXPECT_FALSE(net.fullScreenOnScreen());
  EXPECT_FALSE(net.fullScreenOverlay().animating());
  EXPECT_FALSE(ad->isLoaded()) << "a new request makes the next one";
}

TEST_F(AdNetworkTest, TheBannerIsAFullWidthStripAtTheBottomOnceLoadedAndShown) {
  LocalAdNetwork net(clock_, queue_, deterministic());
  const core::ads::Size size = net.anchoredAdaptiveBannerSize(core::ads::kFullWidth);
  EXPECT_EQ(size.width, 1080);
  EXPECT_EQ(size.height, 170);
  auto banner = net.createBanner("b", size, core::ads::Position::bottom);
  banner->load({});
  // show() before the load completes is remembered: the tick alone brings the banner up, with no
  // second show().
  banner->show();
  EXPECT_THAT(drawn(net.bannerOverlay()), IsEmpty()) << "nothing to show before the load completes";
  net.tick();
  const core::DrawList list = drawn(net.bannerOverlay());
  ASSERT_TRUE(hasSprite(list, "house_banner"));
  const auto& image = *std::find_if(list.begin(), list.end(), [](auto& d) { return d.sprite == "house_banner"; });
  EXPECT_EQ(image.rect.x, 0);
  EXPECT_EQ(image.rect.y, 1920 - 170);
  EXPECT_EQ(image.rect.w, 1080);
  EXPECT_EQ(image.rect.h, 170);
  // The strip covers y from 1750 to 1920, so 1900 is inside and is taken, while 1700 is above it
  // and is left for what lies beneath.
  EXPECT_TRUE(net.bannerOverlay().press(540, 1900));
  EXPECT_FALSE(net.bannerOverlay().press(540, 1700));

  banner->hide();
  EXPECT_THAT(drawn(net.bannerOverlay()), IsEmpty());
  banner->show();
  banner->destroy();
  EXPECT_THAT(drawn(net.bannerOverlay()), IsEmpty());
  // Calls on a destroyed banner throw, yet they are traced first, which is why the list below ends
  // with a second hide and a second destroy.
  EXPECT_THROW(banner->hide(), std::exception);
  EXPECT_THROW(banner->destroy(), std::exception);
  EXPECT_THAT(ads(), ElementsAre("banner create b", "banner load", "banner show", "banner hide", "banner show",
                                 "banner destroy", "banner hide", "banner destroy"));
}

// The banner's art has no words: its caption and button label are the text source's, asked at
// every draw (a language chosen meanwhile shows at once), in their places of the strip at any width.
TEST_F(AdNetworkTest, TheBannersWordsFollowTheTextSourceAtEveryDrawInTheirPlaces) {
  LocalAdNetwork net(clock_, queue_, deterministic());
  LocalAdNetwork::Texts words;
  words.moreGames = "Stüdyomuzdan daha fazla oyun";
  words.play = "OYNA";
  // The source captures words by reference, so assigning to its fields later changes what the next
  // draw is given, without setting the source again.
  net.setTextSource([&] { return words; });
  for (const int width : {core::ads::kFullWidth, 540}) {
    auto banner = net.createBanner("b", net.anchoredAdaptiveBannerSize(width), core::ads::Position::bottom);
    banner->load({});
    banner->show();
    net.tick();
    const core::DrawList list = drawn(net.bannerOverlay());
    const core::Rect strip = list.at(0).rect;
    // The words are drawn last, white over their dark copies.
    const core::DrawItem& caption = list.at(list.size() - 7);
    // Each text is drawn six times with the white copy last. The button label takes the final six
    // items, so its white copy is back(), and the caption's is the one just before those six, at
    // size - 7.
    const core::DrawItem& play = list.back();
    EXPECT_EQ(caption.text, "Stüdyomuzdan daha fazla oyun") << width;
    EXPECT_EQ(play.text, "OYNA") << width;
    for (const core::DrawItem* d : {&caption, &play}) {
      EXPECT_EQ(d->color.r, 255) << d->text << " is the white copy";
      EXPECT_GT(d->minFontSize, 0) << d->text << " keeps to one line, shrinking";
      EXPECT_GE(d->rect.x, strip.x) << d->text;
      EXPECT_LE(d->rect.x + d->rect.w, strip.x + strip.w) << d->text;
      EXPECT_GE(d->rect.y, strip.y) << d->text;
      EXPECT_LE(d->rect.y + d->rect.h, strip.y + strip.h) << d->text;
    }
    EXPECT_LE(caption.rect.x + caption.rect.w, play.rect.x) << "the caption stays clear of the button";
    // At full width the strip is 170 high and 170 * 0.62 is about 105, so the caption has to end
    // within the top 105 units.
    EXPECT_LT(caption.rect.y + caption.rect.h, strip.y + strip.h * 0.62f) << "and above the games' names";
    // Removed before the next width is tried, so that the first item and the last items of the
    // next list belong to the new banner.
    banner->destroy();
    net.tick();
  }
  auto banner = net.createBanner("b", net.anchoredAdaptiveBannerSize(core::ads::kFullWidth), core::ads::Position::bottom);
  banner->load({});
  banner->show();
  net.tick();
  // There is no load, show or tick between this change and the draw, so the new words can come
  // only from asking the source again while drawing.
  words.moreGames = "Más juegos de nuestro estudio";
  words.play = "JUGAR";
  const std::vector<std::string> now = texts(drawn(net.bannerOverlay()));
  EXPECT_EQ(std::count(now.begin(), now.end(), "Más juegos de nuestro estudio"), 6);
  EXPECT_EQ(std::count(now.begin(), now.end(), "JUGAR"), 6);
}

TEST_F(AdNetworkTest, AdaptiveBannerHeightFollowsTheWidth) {
  LocalAdNetwork net(clock_, queue_, deterministic());
  struct Case {
    int width, w, h;
  };
  // Height follows width at 170 to 1080, so 540 gives 85. A width of 100 would give about 16 and
  // is raised to the minimum of 50, and 5000 is cut to the full width of 1080 before the height is
  // taken.
  for (const Case& c : {Case{core::ads::kFullWidth, 1080, 170}, Case{540, 540, 85}, Case{100, 100, 50}, Case{5000, 1080, 170}}) {
    const core::ads::Size s = net.anchoredAdaptiveBannerSize(c.width);
    EXPECT_EQ(s.width, c.w) << c.width;
    EXPECT_EQ(s.height, c.h) << c.width;
  }
}

TEST_F(AdNetworkTest, WindowLoadsCompleteOnTheWorker) {
  LocalAdNetwork net(clock_, queue_, window());
  auto ad = net.createRewarded("r");
  Events events;
  events.attach(*ad);
  ad->load({});
  net.waitForWorker();
  EXPECT_TRUE(ad->isLoaded());
  // Reads the Events directly because the fixture's seen() would drain the queue and run the very
  // handler that is expected to be waiting.
  EXPECT_THAT(events.seen(), IsEmpty()) << "the handler waits for the main queue";
  queue_.drain();
  EXPECT_EQ(seen(events), std::vector<std::string>{"loaded"});
  EXPECT_EQ(events.threads.at(0), std::this_thread::get_id()) << "handlers run on the main thread";
  EXPECT_THAT(ads(), ElementsAre("rewarded create r", "rewarded load", "rewarded loaded"))
      << "the event's trace waits for the main thread";
  // In window mode an event raised on the worker has its trace line held back until a tick on the
  // main thread writes it. Draining the queue runs the handler but does not write the line.
  net.tick();
  EXPECT_EQ(ads().back(), "rewarded event loaded");
}

TEST_F(AdNetworkTest, WhatTheWorkerFinishesWakesTheMainLoopThroughTheQueue) {
  LocalAdNetwork net(clock_, queue_, window());
  // Atomic because the waker can be called on the worker's thread while the test reads the count
  // on its own.
  std::atomic<int> wakes{0};
  queue_.setWaker([&] { ++wakes; });
  auto banner = net.createBanner("b", net.anchoredAdaptiveBannerSize(core::ads::kFullWidth), core::ads::Position::bottom);
  banner->load({});
  net.waitForWorker();
  EXPECT_EQ(wakes, 1) << "a loaded banner has to be drawn";
  auto ad = net.createRewarded("r");
  ad->load({});
  net.waitForWorker();
  EXPECT_EQ(wakes, 2);
  ad->show();
  // Waits for the opening event to be raised before the press, so the wakes add up one at a time:
  // banner loaded 1, rewarded loaded 2, opening 3, closed 4.
  net.waitForWorker();
  pressClose(net.fullScreenOverlay());
  net.waitForWorker();
  // Opening and closing: the reward poll must run after each, with no input to wake it.
  EXPECT_EQ(wakes, 4);
  // The waker refers to the local counter, while the queue belongs to the fixture and outlives
  // this test body, so it must be taken off before the counter goes.
  queue_.setWaker({});
}

// The words come from the text source when an advertisement shows (one on screen keeps its own),
// the close control is a thumb's size, and the countdown sits clear of the label and the close.
TEST_F(AdNetworkTest, TheFullScreenWordsFollowTheTextSourceAndNothingCoversTheLabel) {
  LocalAdNetwork net(clock_, queue_, window());
  std::string label = "REKLAM";
  net.setTextSource([&] { return LocalAdNetwork::Texts{label, "Odul kazanildi", "Sonuna kadar izleyin"}; });
  auto ad = net.createRewarded("r");
  ad->load({});
  net.waitForWorker();
  ad->show();
  // Changed after show() and before the draw. The list must still say REKLAM, since a full-screen
  // ad takes its words when it opens, unlike the banner, which asks at every draw.
  label = "changed";
  const core::DrawList list = drawn(net.fullScreenOverlay());
  EXPECT_THAT(texts(list), ElementsAre("REKLAM", "X", "Sonuna kadar izleyin", "5"));
  auto rectOf = [&](const std::string& text) {
    for (const core::DrawItem& d : list)
      if (d.kind == core::DrawItem::Kind::text && d.text == text) return d.rect;
    ADD_FAILURE() << "no text " << text;
    return core::Rect{};
  };
  auto overlap = [](const core::Rect& a, const core::Rect& b) {
    // The comparisons are strict, so rectangles that merely touch do not overlap: one that ends at
    // x = 100 and one that starts there are clear of each other.
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
  };
  const core::Rect labelRect = rectOf("REKLAM"), countdown = rectOf("5"), close = rectOf("X");
  EXPECT_GE(close.w, 126);
  EXPECT_GE(close.h, 126);
  // REKLAM has six letters, so at 20 units a letter the label must be at least 120 wide.
  EXPECT_GE(labelRect.w, 6 * 20) << "the label is as wide as its word";
  EXPECT_FALSE(overlap(countdown, labelRect));
  EXPECT_FALSE(overlap(countdown, close));
  EXPECT_FALSE(overlap(labelRect, close));
  pressClose(net.fullScreenOverlay());
  EXPECT_FALSE(net.rewardedOnScreen());
}

TEST_F(AdNetworkTest, TheRewardedCountdownEarnsWhenItEndsAndThenOffersClose) {
  LocalAdNetwork net(clock_, queue_, window());
  auto ad = net.createRewarded("r");
  Events events;
  events.attach(*ad);
  ad->load({});
  settle(net);
  ad->show();
  EXPECT_TRUE(net.fullScreenOverlay().animating());
  core::DrawList list = drawn(net.fullScreenOverlay());
  EXPECT_TRUE(hasSprite(list, "house_rewarded"));
  EXPECT_THAT(texts(list), ElementsAre("AD", "X", "Watch to the end to earn the reward", "5"));

  // After 4.5 of the 5 seconds half a second is left and the display says 1: the remaining time is
  // rounded up, so 0 is not shown while the reward is still to come.
  advance(4 * kSecond + 500'000);
  net.tick();
  EXPECT_THAT(texts(drawn(net.fullScreenOverlay())), ElementsAre("AD", "X", "Watch to the end to earn the reward", "1"));
  // Brings the total to 4,999,999 microseconds, one short of the end, so nothing may be earned
  // yet. The advance(1) further down reaches exactly 5,000,000 and earns.
  advance(499'999);
  net.tick();
  settle(net);
  EXPECT_EQ(seen(events), (std::vector<std::string>{"loaded", "opening"}));
  EXPECT_TRUE(net.fullScreenOverlay().press(500, 900)) << "a press beside the button is taken";
  EXPECT_TRUE(net.rewardedOnScreen());

  advance(1);
  net.tick();
  settle(net);
  EXPECT_EQ(seen(events), (std::vector<std::string>{"loaded", "opening", "earned"}));
  EXPECT_THAT(texts(drawn(net.fullScreenOverlay())), ElementsAre("AD", "X", "Reward earned"));
  // The ad stays up long after its end. The tick must neither earn a second time nor close it, as
  // closing is left to the player.
  advance(10 * kSecond);
  net.tick();
  settle(net);
  EXPECT_EQ(seen(events).size(), 3u) << "earned once";
  pressClose(net.fullScreenOverlay());
  settle(net);
  EXPECT_FALSE(net.rewardedOnScreen());
  EXPECT_FALSE(net.fullScreenOverlay().animating());
  EXPECT_EQ(seen(events), (std::vector<std::string>{"loaded", "opening", "earned", "closed"}));
  EXPECT_FALSE(net.fullScreenOverlay().press(500, 900)) << "nothing up, nothing taken";
}

// Time the player cannot see the screen (the page's tab in the background) is not watching:
// the countdown holds then, and goes on from where it was.
TEST_F(AdNetworkTest, TheRewardedCountdownHoldsWhileThePlayerIsAway) {
  LocalAdNetwork net(clock_, queue_, window());
  auto ad = net.createRewarded("r");
  Events events;
  events.attach(*ad);
  ad->load({});
  settle(net);
  ad->show();
  advance(2 * kSecond);
  net.tick();
  net.setAway(true);
  // The second call must not start a new absence or add to the first, or the time held back would
  // be wrong when the player returns.
  net.setAway(true);  // said twice, counted once
  advance(60 * kSecond);
  net.tick();
  net.setAway(false);
  net.tick();
  settle(net);
  EXPECT_EQ(seen(events), (std::vector<std::string>{"loaded", "opening"})) << "a minute away earns nothing";
  // Two seconds were watched before leaving, so 5 - 2 = 3 remain however long the absence was.
  EXPECT_THAT(texts(drawn(net.fullScreenOverlay())), ElementsAre("AD", "X", "Watch to the end to earn the reward", "3"));
  // Stops one microsecond short of the three that remain, then the next step completes them. This
  // pins the held time exactly, where the rounded display could hide an error of less than a
  // second.
  advance(3 * kSecond - 1);
  net.tick();
  settle(net);
  EXPECT_EQ(seen(events).size(), 2u);
  advance(1);
  net.tick();
  settle(net);
  EXPECT_EQ(seen(events), (std::vector<std::string>{"loaded", "opening", "earned"}));
}

TEST_F(AdNetworkTest, PressingCloseDuringTheCountdownEarnsNothing) {
  LocalAdNetwork net(clock_, queue_, window());
  auto ad = net.createRewarded("r");
  Events events;
  events.attach(*ad);
  ad->load({});
  settle(net);
  ad->show();
  advance(2 * kSecond);
  net.tick();
  pressClose(net.fullScreenOverlay());
  // Moves far past the moment when the countdown would have ended. A countdown that outlived its
  // ad would add "earned" after "closed" here.
  advance(10 * kSecond);
  net.tick();
  settle(net);
  EXPECT_EQ(seen(events), (std::vector<std::string>{"loaded", "opening", "closed"}));
}

TEST_F(AdNetworkTest, WindowInterstitialsStayUntilClosedAndAlternateTheirArt) {
  LocalAdNetwork net(clock_, queue_, window());
  auto ad = net.createInterstitial("i");
  // The same ad object is loaded and shown twice. The art moves on from one showing to the next,
  // so the order of the names matters.
  for (const char* sprite : {"house_interstitial_1", "house_interstitial_2"}) {
    SCOPED_TRACE(sprite);
    ad->load({});
    net.waitForWorker();
    ad->show();
    EXPECT_TRUE(net.fullScreenOnScreen());
    EXPECT_FALSE(net.rewardedOnScreen());
    EXPECT_TRUE(hasSprite(drawn(net.fullScreenOverlay()), sprite));
    // An interstitial has no countdown: half a minute passes and it is still up until the close
    // button is pressed.
    advance(30 * kSecond);
    net.tick();
    EXPECT_TRUE(net.fullScreenOnScreen());
    pressClose(net.fullScreenOverlay());
    EXPECT_FALSE(net.fullScreenOnScreen());
  }
}

TEST_F(AdNetworkTest, TheFacadeDrivenHeadlessReadsAsATrace) {
  namespace units = build_settings::ad_units;
  LocalAdNetwork net(clock_, queue_, deterministic());
  testing_support::ScriptedRandom random;
  testing_support::FakeAnalytics analytics;  // the facade tells of each advertisement
  // The facade reaches the network through the installed platform, so the scope must be in place
  // before any adManager call. It is declared after the services it points to and so ends before
  // them.
  testing_support::PlatformScope scope(core::Platform{.random = &random, .ads = &net, .analytics = &analytics});
  // The facade keeps its state in statics, which last from one test to the next. They are reset
  // here for a known start and again at the end, while the network and the platform are still
  // there.
  adManager::resetForTests();
  // The game scene's first frame, then a hint's advertisement.
  adManager::RequestBanner(core::ads::Position::bottom);
  adManager::RequestInterstitial();
  adManager::RequestRewardedVideo();
  net.tick();
  adManager::isHint = true;
  adManager::showReward();
  EXPECT_TRUE(net.rewardedOnScreen());
  net.scriptEarn();
  net.scriptClose();
  // Both events have been raised and traced by now, but the flags are set by handlers that still
  // sit in the queue. Code that reads isRewarded or isClosed sees the change only after a drain.
  EXPECT_FALSE(adManager::isRewarded) << "the handlers wait for the main queue";
  queue_.drain();
  EXPECT_TRUE(adManager::isRewarded);
  EXPECT_TRUE(adManager::isClosed);
  EXPECT_TRUE(adManager::isHint);
  // The banner is shown as part of its request, before its load completes. The "rewarded loaded"
  // line is showReward() asking isLoaded() before it shows the ad.
  EXPECT_THAT(ads(), ElementsAre(std::string("banner create ") + units::production_banner, "banner load", "banner show",
                                 std::string("interstitial create ") + units::production_interstitial, "interstitial load",
                                 std::string("rewarded create ") + units::production_rewarded, "rewarded load",
                                 "rewarded event loaded", "rewarded loaded", "rewarded show", "rewarded event opening",
                                 "rewarded event earned", "rewarded event closed"));
  adManager::resetForTests();
}

}  // namespace
}  // namespace local_test
