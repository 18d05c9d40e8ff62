// The static accessors of utilityEngine over the progress store: keys, defaults, and a save
// right after every write.
#include <functional>

#include "progress_support.h"

namespace progress_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

using StoreAccessors = ProgressTest;

// Sound is the one setting whose default is on; the others read as zero, empty or false. The empty
// ops list also shows that a read does not store the default it returns.
TEST_F(StoreAccessors, FreshInstallationReadsTheDefaults) {
  EXPECT_EQ(utilityEngine::getCheckPoint(), 0);
  EXPECT_EQ(utilityEngine::getScore(), 0);
  EXPECT_EQ(utilityEngine::getQQ(), "");
  EXPECT_EQ(utilityEngine::getSound(), 1);
  EXPECT_FALSE(utilityEngine::showRate());
  EXPECT_FALSE(utilityEngine::needShowRate());
  EXPECT_TRUE(ops.empty()) << "reads write nothing";
}

TEST_F(StoreAccessors, EachSetterWritesItsKeyThenSaves) {
  // The hook records into the same list as the store's writes, so the expected lists can also
  // check that the event comes before the flag is written.
  progress::setRateShowEventSender([this] { ops.push_back("event eventRateShow"); });
  struct Case {
    const char* what;
    std::function<void()> call;
    std::vector<std::string> expected;
  };
  // A save follows each single write, not each call: resetQQ writes two keys and therefore saves
  // twice, with the order cleared before the checkpoint.
  const std::vector<Case> cases{
      {"setCheckPoint", [] { utilityEngine::setCheckPoint(12); }, {"GAMECHECKPOINT=12", "save"}},
      {"setScore", [] { utilityEngine::setScore(41); }, {"GAMESCORE=41", "save"}},
      {"setQQ", [] { utilityEngine::setQQ("2-0-1"); }, {"GAMEQQ_999=2-0-1", "save"}},
      {"setSound off", [] { utilityEngine::setSound(0); }, {"Sound=0", "save"}},
      {"setSound on", [] { utilityEngine::setSound(1); }, {"Sound=1", "save"}},
      {"resetQQ", [] { utilityEngine::resetQQ(); }, {"GAMEQQ_999=", "save", "GAMECHECKPOINT=0", "save"}},
      {"setShowedRate(true)", [] { utilityEngine::setShowedRate(true); }, {"event eventRateShow", "RATEUS=1", "save"}},
      {"setShowedRate(false)", [] { utilityEngine::setShowedRate(false); }, {"event eventRateShow", "RATEUS=0", "save"}},
  };
  for (const Case& c : cases) {
    c.call();
    // Each case expects only its own operations, which relies on takeOps emptying the list as it
    // returns it.
    EXPECT_THAT(takeOps(), ElementsAreArray(c.expected)) << c.what;
  }
  // The score set by the second case outlasts the later ones, resetQQ included.
  EXPECT_EQ(utilityEngine::getScore(), 41);
  EXPECT_EQ(utilityEngine::getSound(), 1);
}

TEST_F(StoreAccessors, ResetQQTouchesOnlyTheOrderAndTheCheckpoint) {
  // The seeds differ from what a fresh installation reads, Sound being 0 and not 1, so a key
  // wrongly reset to its default would be noticed.
  store.values.texts = {{"GAMEQQ_999", "1-0"}};
  store.values.ints = {{"GAMECHECKPOINT", 517}, {"GAMESCORE", 516}, {"Sound", 0},
                       {"RATEUS", 1},           {"GAMEOPENCOUNT", 9}, {"GAMECENTER1", 1}};
  utilityEngine::resetQQ();
  EXPECT_EQ(utilityEngine::getQQ(), "");
  EXPECT_EQ(utilityEngine::getCheckPoint(), 0);
  // Comparing the whole map catches a changed value as well as a key that was added or dropped.
  EXPECT_EQ(store.values.ints, (std::map<std::string, int, std::less<>>{{"GAMECHECKPOINT", 0},
                                                                        {"GAMESCORE", 516},
                                                                        {"Sound", 0},
                                                                        {"RATEUS", 1},
                                                                        {"GAMEOPENCOUNT", 9},
                                                                        {"GAMECENTER1", 1}}));
}

TEST_F(StoreAccessors, LaunchCountingAsksForTheRatePromptFromTheSecondLaunch) {
  utilityEngine::splashStartGame();
  // The fallback of -1 tells a key that was never written from a stored count of 0.
  EXPECT_EQ(store.values.getInt("GAMEOPENCOUNT", -1), 1);
  EXPECT_FALSE(utilityEngine::needShowRate());
  utilityEngine::splashStartGame();
  EXPECT_EQ(store.values.getInt("GAMEOPENCOUNT", -1), 2);
  // The prompt becomes due when the count reaches 2; after the first launch, with 1 stored, it is
  // not.
  EXPECT_TRUE(utilityEngine::needShowRate());
  EXPECT_THAT(takeOps(), ElementsAre("GAMEOPENCOUNT=1", "save", "GAMEOPENCOUNT=2", "save"));

  // Put straight into the store, so it adds nothing to ops and stands for a count left by earlier
  // sessions.
  store.values.ints["GAMEOPENCOUNT"] = 40;
  utilityEngine::splashStartGame();
  EXPECT_EQ(store.values.getInt("GAMEOPENCOUNT", -1), 41) << "counts on from the stored value";
}

TEST_F(StoreAccessors, StoredValuesAreReturnedAsTheyAre) {
  // Only exactly 1 reads as shown. A plain nonzero test would wrongly accept 2 and -1.
  const std::vector<std::pair<int, bool>> rateCases{{0, false}, {1, true}, {2, false}, {-1, false}};
  for (auto [stored, shown] : rateCases) {
    store.values.ints["RATEUS"] = stored;
    EXPECT_EQ(utilityEngine::showRate(), shown) << "RATEUS " << stored;
  }
  store.values.ints["Sound"] = 5;
  // getSound passes the stored number through without reducing it to 0 or 1, so callers can
  // receive other values.
  EXPECT_EQ(utilityEngine::getSound(), 5);
  store.values.ints["GAMECHECKPOINT"] = 2000;
  EXPECT_EQ(utilityEngine::getCheckPoint(), 2000) << "not validated here";
}

// The three stages build on one another: no backend, then a backend, then a hook while that
// backend is still in place.
TEST_F(StoreAccessors, RateEventGoesToAnalyticsUnlessAHookIsSet) {
  // No analytics backend: nothing to send to, the flag is still stored.
  utilityEngine::setShowedRate(true);
  EXPECT_TRUE(utilityEngine::showRate());

  testing_support::FakeAnalytics analytics;
  core::platform().analytics = &analytics;
  // The event goes out for false as well as true; the argument decides only the flag that is
  // stored.
  utilityEngine::setShowedRate(false);
  ASSERT_THAT(analytics.names(), ElementsAre("eventRateShow"));
  // nullopt means no parameter map was passed at all, which is different from an empty one.
  EXPECT_EQ(analytics.sent[0].params, std::nullopt) << "sent by its name alone";
  EXPECT_FALSE(utilityEngine::showRate());

  int hooked = 0;
  progress::setRateShowEventSender([&] { ++hooked; });
  utilityEngine::setShowedRate(true);
  EXPECT_EQ(hooked, 1);
  // The count is still 1 from the earlier call, so the hooked call added nothing to the backend.
  EXPECT_EQ(analytics.sent.size(), 1u) << "the hook replaces the direct call";
}

}  // namespace
}  // namespace progress_test
