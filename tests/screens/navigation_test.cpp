// Scene changes and store links, and what the player is told when a link cannot be opened.
#include "screens/navigation_engine.h"
#include "screens/store_link.h"
#include "screens_fixture.h"

namespace screens_test {
namespace {

// Three empty scenes give every load here a real target. Each test starts in scene 0, which no
// operation under test loads, so still being there afterwards means no scene change took place.
class NavigationTest : public ScreensTest {
 protected:
  NavigationTest() {
    writeScene(0, R"({"objects": []})");
    writeScene(1, R"({"objects": []})");
    writeScene(2, R"({"objects": []})");
    engine().loadSceneNow(0);
  }
};

TEST_F(NavigationTest, EachOperationLoadsItsSceneOrOpensItsLink) {
  struct Case {
    const char* name;
    void (*op)();
    int scene;         // -1: no scene load
    std::string link;  // "": no link
  };
  // The table holds plain function pointers, so actionRate, which takes an argument, is wrapped in
  // captureless lambdas. Both of its arguments must give the same link.
  const Case cases[] = {
      {"actionGoHome", &navigationEngine::actionGoHome, 1, ""},
      {"actionStartNewGame", &navigationEngine::actionStartNewGame, 2, ""},
      {"actionPlayAgain", &navigationEngine::actionPlayAgain, 2, ""},
      {"actionRate(true)", [] { navigationEngine::actionRate(true); }, -1, "market://details?id=org.pitchquiz.game"},
      {"actionRate(false)", [] { navigationEngine::actionRate(false); }, -1, "market://details?id=org.pitchquiz.game"},
      {"actionMoreGames", &navigationEngine::actionMoreGames, -1, "market://search?q=pub:pitchquiz.io"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Back to scene 0, or a case that loads nothing would find the scene the case before it left
    // behind.
    engine().loadSceneNow(0);
    // The fake device keeps adding to this list, and the check below compares the whole of it.
    device_.opened.clear();
    c.op();
    // A requested load is carried out between frames, so the new index shows only after one has
    // run.
    frames(1);
    // For actionGoHome this expects 1; for actionMoreGames, whose -1 stands for no load, it
    // expects 0.
    EXPECT_EQ(engine().currentScene(), c.scene == -1 ? 0 : c.scene);
    EXPECT_EQ(device_.opened, c.link.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.link});
  }
}

TEST_F(NavigationTest, TheRateLinkReadsThePackageIdAtEachCall) {
  navigationEngine::actionRate(false);
  // Changed between two calls: an id kept from the first would repeat the old link.
  device_.package = "com.example.other-name_2";
  navigationEngine::actionRate(true);
  EXPECT_EQ(device_.opened, (std::vector<std::string>{"market://details?id=org.pitchquiz.game",
                                                      "market://details?id=com.example.other-name_2"}));
}

TEST_F(NavigationTest, ALinkThatOpensNeedsNoNotice) {
  navigationEngine::actionMoreGames();
  EXPECT_TRUE(device_.clipboard.empty());
  EXPECT_TRUE(device_.notices.empty());
}

TEST_F(NavigationTest, ALinkNoAppOpensGoesToTheClipboardAndThePlayerIsToldInTheirLanguage) {
  device_.opensLinks = false;
  navigationEngine::actionRate(false);
  // No language setting is stored, so the device's decides, and the second notice must follow it
  // without a scene load.
  device_.language = kLanguageTurkish;
  navigationEngine::actionMoreGames();
  EXPECT_EQ(device_.clipboard, (std::vector<std::string>{"market://details?id=org.pitchquiz.game",
                                                         "market://search?q=pub:pitchquiz.io"}));
  EXPECT_EQ(device_.notices, (std::vector<std::string>{
                                 "No store app on this device.\nThe link is copied to the clipboard.",
                                 "Bu cihazda mağaza uygulaması yok.\nBağlantı panoya kopyalandı.",
                             }));
}

TEST_F(NavigationTest, WithoutAClipboardTheNoticeShowsTheLinkItself) {
  device_.opensLinks = false;
  // With nowhere to copy the link, the notice's second line has to carry it.
  device_.hasClipboard = false;
  navigationEngine::actionRate(false);
  EXPECT_EQ(device_.notices,
            std::vector<std::string>{"No store app on this device.\nThe link: market://details?id=org.pitchquiz.game"});
}

}  // namespace
}  // namespace screens_test
