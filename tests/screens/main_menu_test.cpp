// The menu scene as shipped (assets/scenes/1-menu.json) with its controller, on the manual clock.
#include "screens_fixture.h"

namespace screens_test {
namespace {

// Checks the menu scene against fakes for the store, audio, device and services. A test seeds the
// stored launch count, opens the menu through openMenu, then taps buttons or calls the controller
// directly. What came of it is read from stored values, played sounds, sent events, opened links
// and the service journal. Several of these pile up during a test, so they are taken or cleared
// before the step under test.
const std::string kRateLink = "market://details?id=org.pitchquiz.game";

class MainMenuTest : public ScreensTest {
 protected:
  // Gives the start button a scene to load; an empty one is enough, since no test looks inside it.
  MainMenuTest() { writeScene(2, R"({"objects": []})"); }
  // The menu after `launches` splash counts.
  void openMenu(int launches) {
    // Must be set before the scene loads, because the menu decides about the prompt on entry: 1
    // leaves it hidden, 2 shows it and becomes 3.
    store_.ints["GAMEOPENCOUNT"] = launches;
    startWith(readAsset("scenes/1-menu.json"));
    loadScene(1);
    // Throws away whatever sounded during loading, so a later takeSounds returns only what the
    // test itself caused.
    takeSounds();
  }
  // The cast is unchecked and the pointer is dereferenced at once, so call this only while the
  // menu scene is loaded.
  mainEngine& menu() { return *static_cast<mainEngine*>(engine().liveComponent("mainEngine")); }
  // -99 stands for a key that was never stored, which keeps it apart from a stored 0.
  int stored(const char* key) { return store_.getInt(key, -99); }
};

TEST_F(MainMenuTest, FirstLaunchHasNoPromptAndRestoresSoundOn) {
  openMenu(1);
  EXPECT_FALSE(shown("PanelRate"));
  EXPECT_FALSE(shown("PanelLoading"));
  EXPECT_TRUE(shown("ButtonSoundOn"));
  EXPECT_FALSE(shown("ButtonSoundOff"));
  EXPECT_EQ(audio_.volume, 1.0f);
  EXPECT_EQ(stored("Sound"), 1);
  EXPECT_EQ(stored("GAMEOPENCOUNT"), 1);
  EXPECT_EQ(text("TextVersion"), "1.3v");
  // Only the beginning and the end of the entry's text are pinned; what stands between them is
  // left open.
  EXPECT_THAT(journal_, ::testing::Contains(::testing::StartsWith("banner1 create ")));
  EXPECT_THAT(journal_, ::testing::Contains(::testing::EndsWith(" bottom")));
  EXPECT_TRUE(events().empty());
}

TEST_F(MainMenuTest, TheVersionLabelPutsTheLetterLast) {
  device_.version = "2.0";
  openMenu(1);
  EXPECT_EQ(text("TextVersion"), "2.0v");
}

TEST_F(MainMenuTest, SecondLaunchShowsThePromptAndCountsOnceMore) {
  openMenu(2);
  EXPECT_TRUE(shown("PanelRate"));
  EXPECT_EQ(stored("GAMEOPENCOUNT"), 3);
  EXPECT_TRUE(events().empty());  // showing the prompt sends nothing
}

TEST_F(MainMenuTest, YesSendsBothEventsStoresTheAcceptanceOpensTheStoreAndThePromptNeverReturns) {
  openMenu(2);
  tap("ButtonRateYes");
  EXPECT_EQ(takeSounds(), std::vector<std::string>{"menu"});
  EXPECT_EQ(audio_.shotVolumes.back(), 0.8f);
  EXPECT_EQ(events(), (std::vector<std::string>{"eventRateShow", "eventRateYes"}));
  EXPECT_EQ(stored("RATEUS"), 1);
  EXPECT_EQ(device_.opened, std::vector<std::string>{kRateLink});
  EXPECT_FALSE(shown("PanelRate"));
  // Entering again with a count of 3 would bring the prompt back if RATEUS were not stored. The
  // count staying at 3 shows that no hidden prompt was counted either.
  for (int entry = 0; entry < 2; ++entry) {
    loadScene(1);
    EXPECT_FALSE(shown("PanelRate"));
  }
  EXPECT_EQ(stored("GAMEOPENCOUNT"), 3);
}

TEST_F(MainMenuTest, NoSendsOnlyItsEventStoresNothingAndThePromptReturnsAtTheNextEntry) {
  openMenu(2);
  tap("ButtonRateNo");
  EXPECT_EQ(takeSounds(), std::vector<std::string>{"menu"});
  EXPECT_EQ(events(), std::vector<std::string>{"eventRateNo"});
  EXPECT_EQ(stored("RATEUS"), -99);
  EXPECT_TRUE(device_.opened.empty());
  EXPECT_FALSE(shown("PanelRate"));
  tap("ButtonStart");
  frames(2);
  loadScene(1);  // home again
  EXPECT_TRUE(shown("PanelRate"));
  // Seeded with 2, raised to 3 by the first prompt and to 4 by this one.
  EXPECT_EQ(stored("GAMEOPENCOUNT"), 4);
}

TEST_F(MainMenuTest, StartCoversTheMenuDropsTheBannerAndASecondPressDoesNothing) {
  openMenu(1);
  // Drops the entries from creating the banner, so the exact comparison below sees only what
  // starting the game adds.
  journal_.clear();
  menu().actionStartGame();
  menu().actionStartGame();  // while the loading cover is up, before the scene changes
  EXPECT_TRUE(shown("PanelLoading"));
  EXPECT_EQ(takeSounds(), std::vector<std::string>{"menu"});
  // The whole journal is compared, so this fixes the order, hide before destroy, and also shows
  // that the second press added nothing.
  EXPECT_EQ(journal_, (services_test::Journal{"banner1 hide", "banner1 destroy"}));
  frames(2);
  EXPECT_EQ(sceneLoads(2), 1);
  EXPECT_EQ(engine().currentScene(), 2);
}

TEST_F(MainMenuTest, TheLoadingCoverTakesEveryTapMeantForTheMenu) {
  openMenu(1);
  menu().actionStartGame();
  // A tap in the middle of the start button lands on the cover, whose button does nothing.
  engine().handleInput({core::InputEvent::Type::pointerDown, 540, 780});
  engine().handleInput({core::InputEvent::Type::pointerUp, 540, 780});
  // The list is compared in full: the cover got the tap and ButtonStart did not.
  EXPECT_EQ(trace_.of("tap"), std::vector<std::string>{"PanelLoading"});
}

TEST_F(MainMenuTest, TheSoundSwitchMutesAndRestoresAndStoresEachChange) {
  openMenu(1);
  tap("ButtonSoundOn");  // mutes
  EXPECT_EQ(audio_.volume, 0.0f);
  EXPECT_FALSE(shown("ButtonSoundOn"));
  EXPECT_TRUE(shown("ButtonSoundOff"));
  EXPECT_EQ(stored("Sound"), 0);
  tap("ButtonSoundOff");  // sound on again
  EXPECT_EQ(audio_.volume, 1.0f);
  EXPECT_TRUE(shown("ButtonSoundOn"));
  EXPECT_FALSE(shown("ButtonSoundOff"));
  EXPECT_EQ(stored("Sound"), 1);
  EXPECT_TRUE(takeSounds().empty());  // the switch itself clicks nothing
}

TEST_F(MainMenuTest, TheStoredSoundValueDecidesTheStateAtTheFirstFrame) {
  struct Case {
    std::optional<int> stored;
    bool muted;
    int rewritten;
  };
  // Of these values only 0 mutes. An absent value and the out-of-range 5 both mean sound on and
  // are written back as 1.
  for (const Case& c : {Case{std::nullopt, false, 1}, Case{1, false, 1}, Case{0, true, 0}, Case{5, false, 1}}) {
    SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
    // The pass before left its rewritten value in the store, so the absent case needs the key
    // removed.
    store_.ints.erase("Sound");
    if (c.stored) store_.ints["Sound"] = *c.stored;
    audio_.volume = c.muted ? 1.0f : 0.0f;  // the opposite of what the menu should leave
    const int saves = store_.saves;
    // The first pass has no engine yet and opens the menu; later ones re-enter the scene on the
    // same engine with the changed store.
    if (engine_) loadScene(1);
    else openMenu(1);
    EXPECT_EQ(audio_.volume, c.muted ? 0.0f : 1.0f);
    EXPECT_EQ(shown("ButtonSoundOff"), c.muted);
    EXPECT_EQ(shown("ButtonSoundOn"), !c.muted);
    EXPECT_EQ(stored("Sound"), c.rewritten);
    // A save is expected even when the value stays the same, as with 1 rewritten as 1.
    EXPECT_GT(store_.saves, saves);
  }
}

TEST_F(MainMenuTest, RateButtonsOpenTheStorePageOnlyTheManualOneClicks) {
  openMenu(1);
  menu().actionRate(true);
  menu().actionRate(false);
  // Neither argument makes actionRate click, so the sound taken after the tap below belongs to the
  // manual button.
  EXPECT_TRUE(takeSounds().empty());
  tap("ButtonRate");  // bound to actionRateManual
  EXPECT_EQ(takeSounds(), std::vector<std::string>{"menu"});
  // One link for each of the two direct calls and one for the tap.
  EXPECT_EQ(device_.opened, std::vector<std::string>(3, kRateLink));
}

TEST_F(MainMenuTest, MoreGamesAndLeaderboardClickThenDoTheirWork) {
  openMenu(1);
  tap("ButtonMoreGames");
  EXPECT_EQ(takeSounds(), std::vector<std::string>{"menu"});
  EXPECT_EQ(device_.opened, std::vector<std::string>{"market://search?q=pub:pitchquiz.io"});
  // Cleared so that the sign-in found below can only come from the leaderboard tap.
  journal_.clear();
  tap("ButtonLeaderboard");  // signed out: the first press signs in
  EXPECT_EQ(takeSounds(), std::vector<std::string>{"menu"});
  EXPECT_THAT(journal_, ::testing::Contains("authenticate"));
}

}  // namespace
}  // namespace screens_test
