// adManager against a fake SDK: unit ids, the banner's replace-and-destroy, the interstitial
// decisions' draws, showReward, and the reward flags the rewarded events write.
#include "build_settings.h"
#include "services_fixture.h"

namespace services_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Event = FakeRewarded::Event;
namespace units = build_settings::ad_units;

// Tests here compare whole journals, so both the calls and their order are pinned. A test calls
// take() after its setup to drop the lines that are not under test.
class AdManagerTest : public ServicesTest {
 protected:
  // The rewarded advertisement of the last request, loaded and with the journal emptied.
  FakeRewarded& requestRewarded() {
    adManager::RequestRewardedVideo();
    take();
    // adManager owns this object, so the reference holds only until adManager releases the
    // advertisement.
    return *sdk_.lastRewarded;
  }
  // The draws made so far, as the values they returned, each checked to be from [0, 100).
  std::vector<int> draws() const {
    // This reads the draws recorded since random_.calls was last cleared and clears nothing
    // itself; a test that wants the draws of one call empties random_.calls first.
    std::vector<int> out;
    for (auto& c : random_.calls) {
      EXPECT_EQ(c.min, 0);
      EXPECT_EQ(c.max, 100);
      out.push_back(c.result);
    }
    return out;
  }
};

TEST_F(AdManagerTest, EachRequestUsesTheUnitIdOfItsFormatAndMode) {
  struct Case {
    bool testing;
    const char *banner, *interstitial, *rewarded;
  };
  for (const Case& c : {Case{false, units::production_banner, units::production_interstitial, units::production_rewarded},
                        Case{true, units::test_banner, units::test_interstitial, units::test_rewarded}}) {
    SCOPED_TRACE(c.testing ? "testing" : "production");
    adManager::resetForTests();
    adManagerTestAccess::setTesting(c.testing);
    // Drops whatever the reset wrote, such as the release of the previous mode's advertisements,
    // so that created() sees only this mode's lines.
    take();
    adManager::RequestBanner(core::ads::Position::bottom);
    adManager::RequestInterstitial();
    adManager::RequestRewardedVideo();
    const Journal j = take();
    // What follows "create" in the line of each format ("banner2 create UNIT ...").
    auto created = [&](const std::string& format) {
      // rfind(format, 0) == 0 tests for a prefix, so the number after the format does not matter;
      // it has to be so because the SDK's counters run on into the second mode. 8 is the length of
      // " create ": "interstitial2 create X" gives "X".
      for (auto& line : j)
        if (auto at = line.find(" create "); line.rfind(format, 0) == 0 && at != std::string::npos)
          return line.substr(at + 8);
      return std::string("(none)");
    };
    EXPECT_EQ(created("banner"), std::string(c.banner) + " 1080x170 bottom");
    EXPECT_EQ(created("interstitial"), c.interstitial);
    EXPECT_EQ(created("rewarded"), c.rewarded);
  }
}

TEST_F(AdManagerTest, AFirstBannerIsCreatedAtFullWidthLoadedAndShown) {
  adManager::RequestBanner(core::ads::Position::bottom);
  // The -1 is the width adManager asks for, and 1080x170 is the fake's fixed answer, so the create
  // line shows that the returned size is passed on.
  EXPECT_THAT(take(), ElementsAre("size -1", std::string("banner1 create ") + units::production_banner + " 1080x170 bottom",
                                  "banner1 load", "banner1 show"));
}

TEST_F(AdManagerTest, ASecondBannerRequestHidesAndDestroysTheFirstBeforeCreating) {
  adManager::RequestBanner(core::ads::Position::bottom);
  take();
  adManager::RequestBanner(core::ads::Position::top);
  EXPECT_THAT(take(), ElementsAre("banner1 hide", "banner1 destroy", "size -1",
                                  std::string("banner2 create ") + units::production_banner + " 1080x170 top",
                                  "banner2 load", "banner2 show"));
}

TEST_F(AdManagerTest, DestroyingTwiceOrWithNoBannerLetsNoFailureOut) {
  EXPECT_NO_THROW(adManager::destroyBanner());
  EXPECT_THAT(take(), IsEmpty());

  adManager::RequestBanner(core::ads::Position::bottom);
  take();
  EXPECT_NO_THROW(adManager::destroyBanner());
  // The fake banner throws on this second call, so the test shows both that adManager still holds
  // the destroyed banner and that it keeps the exception to itself.
  EXPECT_NO_THROW(adManager::destroyBanner());
  // The second hide fails inside the SDK; the destroy after it is not attempted.
  EXPECT_THAT(take(), ElementsAre("banner1 hide", "banner1 destroy", "banner1 hide threw"));
  // The swallowed failure must not be logged either.
  EXPECT_THAT(trace_.logs(), IsEmpty());

  // The menu's destroy, then the game's request: the old banner fails quietly, a new one comes.
  adManager::RequestBanner(core::ads::Position::bottom);
  EXPECT_THAT(take(), ElementsAre("banner1 hide threw", "size -1",
                                  std::string("banner2 create ") + units::production_banner + " 1080x170 bottom",
                                  "banner2 load", "banner2 show"));
}

TEST_F(AdManagerTest, AnInterstitialRequestLoadsAndShowsNothingAndReplacesTheLastWithoutCallingIt) {
  adManager::RequestInterstitial();
  EXPECT_THAT(take(), ElementsAre(std::string("interstitial1 create ") + units::production_interstitial, "interstitial1 load"));
  adManager::RequestInterstitial();
  // The first interstitial's release is written by its destructor and comes after the second's
  // creation: the new object is made before it takes the old one's place. No call is made on the
  // old one.
  EXPECT_THAT(take(), ElementsAre(std::string("interstitial2 create ") + units::production_interstitial,
                                  "interstitial1 released", "interstitial2 load"));
}

TEST_F(AdManagerTest, ARewardedRequestSubscribesTheFourEventsInOrderBeforeLoading) {
  adManager::RequestRewardedVideo();
  // The handlers have to be in place before the load starts, or an event raised during loading
  // would find nobody listening.
  EXPECT_THAT(take(), ElementsAre(std::string("rewarded1 create ") + units::production_rewarded, "rewarded1 subscribe loaded",
                                  "rewarded1 subscribe opening", "rewarded1 subscribe earned",
                                  "rewarded1 subscribe closed", "rewarded1 load"));
}

TEST_F(AdManagerTest, InGameAndMenuDecisionsShowOnlyForDrawsAbove94WithALoadedInterstitial) {
  struct Decider {
    const char* name;
    void (*call)();
  };
  for (const Decider& d : {Decider{"showInGameGecis", &adManager::showInGameGecis},
                           Decider{"showMenuGecis", &adManager::showMenuGecis}}) {
    for (bool loaded : {true, false}) {
      // 94 and 95 are the two sides of the threshold: 94 must not show and 95 must. With draws
      // from [0, 100), 95 to 99 show, which is 5 in 100.
      for (int draw : {0, 50, 94, 95, 96, 97, 98, 99}) {
        SCOPED_TRACE(std::string(d.name) + (loaded ? " loaded" : " not loaded") + " draw " + std::to_string(draw));
        // A fresh interstitial for each draw, because showing one uses it up; the request also
        // renews sdk_.lastInterstitial.
        adManager::RequestInterstitial();
        // Overrides what the fake's load set, so that both states can be tried with the same
        // request.
        sdk_.lastInterstitial->loaded = loaded;
        take();
        // draws() returns the whole record, so the earlier iterations' draws must go for the
        // comparison with a single value to hold.
        random_.calls.clear();
        random_.script = {draw};
        d.call();
        EXPECT_EQ(draws(), std::vector<int>{draw}) << "one number is drawn on every call";
        const Journal j = take();
        // Only a line ending in " show" counts, so the test leaves open whether the interstitial
        // is asked if it is loaded when the draw already says no.
        const bool shown = std::any_of(j.begin(), j.end(), [](const std::string& l) { return l.ends_with(" show"); });
        EXPECT_EQ(shown, loaded && draw > 94);
      }
    }
  }
}

TEST_F(AdManagerTest, TheEndDecisionShowsALoadedInterstitialEveryTimeWithoutDrawing) {
  adManager::RequestInterstitial();
  for (int i = 0; i < 3; ++i) {
    // The fake's show() clears loaded, so it is set again for each round; without this the second
    // round would show nothing.
    sdk_.lastInterstitial->loaded = true;
    take();
    adManager::showEndGecis();
    EXPECT_THAT(take(), ElementsAre("interstitial1 loaded?", "interstitial1 show"));
  }
  adManager::showEndGecis();  // shown, so no longer loaded
  EXPECT_THAT(take(), ElementsAre("interstitial1 loaded?"));
  EXPECT_THAT(random_.calls, IsEmpty());
}

TEST_F(AdManagerTest, TheVerdictDecidersFollowTheSameThreshold) {
  // The end verdict is yes without a draw, which the empty call record on the next line confirms.
  EXPECT_TRUE(adManagerTestAccess::ShowAdsEnd());
  EXPECT_THAT(random_.calls, IsEmpty());
  for (int draw : {0, 94, 95, 99}) {
    // Two equal values, one for each of the two verdicts below, as each draws its own number.
    random_.script = {draw, draw};
    EXPECT_EQ(adManagerTestAccess::ShowAdsMenu(), draw > 94) << draw;
    EXPECT_EQ(adManagerTestAccess::ShowAdsInGame(), draw > 94) << draw;
  }
  // The record is not cleared between rounds, so it holds two draws for each of the four values,
  // in call order.
  EXPECT_EQ(draws(), (std::vector<int>{0, 0, 94, 94, 95, 95, 99, 99}));
  EXPECT_THAT(take(), IsEmpty()) << "a verdict shows nothing";
}

TEST_F(AdManagerTest, BeforeAnyRequestNothingIsLoaded) {
  EXPECT_FALSE(adManager::isLoadedInterstitial());
  EXPECT_FALSE(adManager::isLoadedReward());
  // 99 would pass the threshold, so it is the lack of an interstitial that keeps the in-game
  // decision from showing one.
  random_.script = {99};
  EXPECT_NO_THROW(adManager::showInGameGecis());
  EXPECT_NO_THROW(adManager::showEndGecis());
  // With no advertisement objects yet there is nothing to ask, so not even a "loaded?" line may
  // appear.
  EXPECT_THAT(take(), IsEmpty());
}

TEST_F(AdManagerTest, ShowRewardShowsALoadedAdvertisement) {
  requestRewarded();
  adManager::showReward();
  // The fake is loaded as soon as load() returns, so showReward goes by isLoaded() and needs no
  // loaded event first.
  EXPECT_THAT(take(), ElementsAre("rewarded1 loaded?", "rewarded1 show"));
}

TEST_F(AdManagerTest, ShowRewardWithNothingLoadedRequestsANewOneAndLeavesTheHintFlag) {
  // Must be set before the request, because an advertisement copies the value when it is created.
  sdk_.fills = false;
  requestRewarded();
  adManager::isHint = true;
  adManager::showReward();
  const Journal j = take();
  // Only the first two lines and the last are pinned; the subscriptions between them are checked
  // in the test of a rewarded request.
  EXPECT_EQ(j.front(), "rewarded1 loaded?");
  EXPECT_EQ(j[1], std::string("rewarded2 create ") + units::production_rewarded);
  EXPECT_EQ(j.back(), "rewarded2 load");
  EXPECT_EQ(std::count_if(j.begin(), j.end(), [](const std::string& l) { return l.ends_with(" show"); }), 0);
  EXPECT_TRUE(adManager::isHint);
}

TEST_F(AdManagerTest, TheRewardFlagsFollowTheEventsInWhicheverOrderTheyCome) {
  struct Case {
    const char* name;
    std::vector<Event> events;
    bool rewarded, closed;
  };
  // The expected flags are those after the last event. In the last case the early close sets
  // isClosed, the opening clears both flags and the reward then sets only isRewarded, giving true
  // and false.
  const std::vector<Case> cases = {
      {"earned then closed", {Event::loaded, Event::opening, Event::earned, Event::closed}, true, true},
      {"closed then earned", {Event::loaded, Event::opening, Event::closed, Event::earned}, true, true},
      {"closed without the reward", {Event::loaded, Event::opening, Event::closed}, false, true},
      {"earned, not yet closed", {Event::loaded, Event::opening, Event::earned}, true, false},
      {"a load clears both", {Event::earned, Event::closed, Event::loaded}, false, false},
      {"an opening clears both", {Event::earned, Event::closed, Event::opening}, false, false},
      {"an opening after an early close", {Event::closed, Event::opening, Event::earned}, true, false},
  };
  for (bool hint : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (hint ? ", for a hint" : ", for a continue"));
      // The flags are static and keep their values from the case before. A case without a reward,
      // for example, would otherwise start with isRewarded already true.
      adManager::isRewarded = false;
      adManager::isClosed = false;
      adManager::isHint = hint;
      // Each case gets its own advertisement, so what an earlier one remembers of its events
      // cannot affect this one.
      FakeRewarded& ad = requestRewarded();
      for (Event e : c.events) ad.raise(e);
      EXPECT_EQ(adManager::isRewarded, c.rewarded);
      EXPECT_EQ(adManager::isClosed, c.closed);
      EXPECT_EQ(adManager::isHint, hint) << "no event touches isHint";
      EXPECT_THAT(take(), IsEmpty()) << "a handler calls nothing";
    }
  }
  EXPECT_THAT(trace_.logs(), IsEmpty()) << "a handler logs nothing";
}

TEST_F(AdManagerTest, AClosedUnrewardedAdvertisementLeavesTheFlagsUntilTheNextLoads) {
  // ad stays bound to rewarded1 throughout, while sdk_.lastRewarded moves on to rewarded2 at the
  // second showReward.
  FakeRewarded& ad = requestRewarded();
  ad.raise(Event::loaded);
  adManager::showReward();
  ad.raise(Event::opening);
  ad.raise(Event::closed);
  // The next tap finds nothing loaded: a new request, and the flags stay as the close left them.
  adManager::showReward();
  EXPECT_FALSE(adManager::isRewarded);
  EXPECT_TRUE(adManager::isClosed);
  // This is the second advertisement's event; its load clears the flags the first one left.
  sdk_.lastRewarded->raise(Event::loaded);
  EXPECT_FALSE(adManager::isRewarded);
  EXPECT_FALSE(adManager::isClosed);
  // Its reward, reported late, sets both flags again (the next one's load cleared the close), so
  // the quiz controller pays it; the advertisement is kept for it until the next show.
  Journal j = take();
  // An ASSERT, because the next line raises an event on rewarded1: had it been released, ad would
  // refer to a destroyed object.
  ASSERT_EQ(std::count(j.begin(), j.end(), "rewarded1 released"), 0);
  ad.raise(Event::earned);
  // No close follows the clearing load, so isClosed can only come back through the late reward of
  // an advertisement that had already closed.
  EXPECT_TRUE(adManager::isRewarded);
  EXPECT_TRUE(adManager::isClosed);
  // Clears the flags by hand, as after a reward has been paid.
  adManager::isRewarded = adManager::isClosed = false;
  adManager::showReward();
  // The release stands between the loaded check and the show: the old advertisement is let go only
  // once a loaded one is about to take over.
  EXPECT_THAT(take(), ElementsAre("rewarded2 loaded?", "rewarded1 released", "rewarded2 show"));
}

}  // namespace
}  // namespace services_test
