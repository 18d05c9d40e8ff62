// The winner panel: inactive in a game-like scene until a win, then its controller and binder.
#include "screens_fixture.h"

namespace screens_test {
namespace {

// A small stand-in for the game scene: the panel waits inactive, with its texts, its three
// buttons and its own loading cover, authored active so the binder finds its text.
const char* kGameScene = R"j({"objects": [
  {"name": "PanelWinner", "active": false, "components": [{"class": "winnerScreenLang"}], "children": [
    {"name": "TextWin", "text": "-"}, {"name": "TextWinerText", "text": "ALL 1000!"}, {"name": "TextRateUs", "text": "-"},
    {"name": "ButtonWinRate", "button": {"onClick": "winnnerEngine.actionRate()"}},
    {"name": "ButtonWinAgain", "button": {"onClick": "winnnerEngine.actionPlayAgainNewGame()"}},
    {"name": "ButtonWinHome", "button": {"onClick": "winnnerEngine.actionGoHome()"}},
    {"name": "PanelWinLoading", "children": [{"name": "TextLoading", "text": "-"}]},
    {"name": "WinnerController", "components": [{"class": "winnnerEngine", "panelLoading": "PanelWinLoading"}]}
  ]}
]})j";

class WinnerPanelTest : public ScreensTest {
 protected:
  WinnerPanelTest() {
    writeScene(2, kGameScene);
    startWith(R"({"objects": []})");
    loadScene(2);
    takeSounds();
  }
  void win() {
    object("PanelWinner")->setActive(true);  // what the quiz controller does after question 1000
    frames(1);
  }
};

TEST_F(WinnerPanelTest, NothingCelebratesUntilThePanelShows) {
  frames(30);
  EXPECT_TRUE(events().empty());
  EXPECT_TRUE(takeSounds().empty());
  EXPECT_EQ(text("TextWin"), "-");
}

TEST_F(WinnerPanelTest, TheFirstFrameHidesTheCoverSendsTheEventAndPlaysTheWinnerSoundOnce) {
  win();
  EXPECT_FALSE(shown("PanelWinLoading"));
  EXPECT_EQ(events(), std::vector<std::string>{"eventWinGame"});
  EXPECT_EQ(takeSounds(), std::vector<std::string>{"winner"});
  EXPECT_EQ(audio_.shotVolumes.back(), 0.8f);
  frames(60);
  EXPECT_EQ(events().size(), 1u);
  EXPECT_TRUE(takeSounds().empty());
  // The binder wrote its texts when the panel first showed, and left the scene's own.
  EXPECT_EQ(text("TextWin"), "WINNER");
  EXPECT_EQ(text("TextLoading"), "LOADING.");
  EXPECT_EQ(text("TextWinerText"), "ALL 1000!");
  EXPECT_TRUE(ssLines().empty());
}

TEST_F(WinnerPanelTest, RateOpensTheStoreWithoutAClickAndLeavesThePanelAsItIs) {
  win();
  takeSounds();  // the celebration
  tap("ButtonWinRate");
  EXPECT_EQ(device_.opened, std::vector<std::string>{"market://details?id=org.pitchquiz.game"});
  EXPECT_TRUE(takeSounds().empty());
  EXPECT_TRUE(shown("PanelWinner"));
  EXPECT_FALSE(shown("PanelWinLoading"));
}

TEST_F(WinnerPanelTest, PlayAgainAndHomeClickCoverAndLoadTheirScene) {
  struct Case {
    const char* op;
    int scene;
  };
  for (const Case& c : {Case{"actionPlayAgainNewGame", 2}, Case{"actionGoHome", 1}}) {
    SCOPED_TRACE(c.op);
    if (!shown("PanelWinner")) {
      loadScene(2);
      win();
    }
    takeSounds();
    const int loads = sceneLoads(c.scene);
    auto* panel = engine().liveComponent("winnnerEngine");
    const core::OpInfo* op = core::components().find("winnnerEngine")->op(c.op);
    // No guard against repeated presses: each one clicks, covers and asks again.
    op->call(*panel, 0);
    op->call(*panel, 0);
    EXPECT_TRUE(shown("PanelWinLoading"));
    EXPECT_EQ(takeSounds(), (std::vector<std::string>{"menu", "menu"}));
    frames(1);
    EXPECT_EQ(sceneLoads(c.scene), loads + 1);
    EXPECT_EQ(engine().currentScene(), c.scene);
  }
}

}  // namespace
}  // namespace screens_test
