// Every key flow through whole runs of the game binary, on the manual clock, with the driver's
// `key` command (the window's own key translation and routing): a player without a mouse is
// never stuck, the ring stays inside what covers the screen, and it moves to the control the
// player needs next.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/app/headless_run.h"

namespace app_test {
namespace {

std::string repeat(const std::string& line, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += line + "\n";
  return out;
}

// The focus lines of a run from the given trace line on.
std::vector<std::string> focusFrom(const RunResult& r, int from) {
  std::vector<std::string> out;
  for (std::size_t i = std::max(from, 0); i < r.trace.size(); ++i)
    if (r.trace[i].kind == "focus") out.push_back(r.trace[i].text);
  return out;
}

int count(const RunResult& r, const std::string& kind, const std::string& text) {
  int n = 0;
  for (const auto& l : r.trace) n += l.kind == kind && l.text == text;
  return n;
}

// The first question's answers and the index of the right one, for a seeded run.
struct Question {
  std::vector<std::string> labels;
  int right = -1;
};
Question firstQuestion(const std::string& args) {
  RunResult r = runGame(args, "advance 2.2\ntap ButtonStart\nadvance 1.2\ndump\nfield gameEngine.currentPlayerName\n");
  Question q;
  const nlohmann::json doc = nlohmann::json::parse(r.of("dump").at(0));
  for (int i = 0; i < 4; ++i)
    for (const auto& o : doc.at("objects"))
      if (o.at("name") == "AnswerText" + std::to_string(i)) q.labels.push_back(o.value("text", ""));
  const std::string right = r.value("gameEngine.currentPlayerName");
  for (int i = 0; i < static_cast<int>(q.labels.size()); ++i)
    if (q.labels[i] == right && q.right < 0) q.right = i;
  return q;
}

TEST(KeyFlows, NoMouseIsNeededPastTheFirstGameOver) {
  TempDir data;
  RunResult r = runGame("--headless --seed 3 --data-dir " + data.str(),
                        "advance 2.2\nkey enter\nadvance 1.2\nanswer wrong\nadvance 3\n"
                        "key tab\nkey tab\nkey tab\nkey tab\nkey tab\n"  // round the card, back on Continue
                        "key enter\nadvance 0.1\n"                      // the rewarded advertisement
                        "key enter\nkey esc\nkey tab\nadvance 1\n"      // not closable yet: all taken
                        "ad earn\nkey esc\nadvance 1.1\ndump\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const int over = r.find("active", "PanelGameOver 1");
  ASSERT_NE(over, -1);
  // The first Tab brings the ring up on the card, and it walks the card's four controls only;
  // the Tab while the advertisement is up moves nothing, and the continued question's first
  // answer takes the ring.
  EXPECT_EQ(focusFrom(r, over), (std::vector<std::string>{"ButtonContinue", "ButtonPlayAgain", "ButtonHomeGameOver",
                                                          "ButtonRateGameOver", "ButtonContinue", "Answer0"}));
  const int earned = r.find("ads", "rewarded event earned"), closed = r.find("ads", "rewarded event closed");
  ASSERT_NE(earned, -1);
  EXPECT_GT(closed, earned) << "Esc and Enter wait until the advertisement may be closed";
  EXPECT_EQ(count(r, "tap", "ButtonContinue"), 1);
  // Continued: the same question again, with nothing pressed beneath the advertisement.
  EXPECT_GT(r.find("active", "PanelGameOver 0"), closed);
  EXPECT_EQ(count(r, "scene", "1"), 1);
  const nlohmann::json doc = nlohmann::json::parse(r.of("dump").at(0));
  for (const auto& o : doc.at("objects"))
    if (o.at("name") == "QuizPanel") {
      EXPECT_TRUE(o.at("shown").get<bool>());
    }
}

TEST(KeyFlows, EscAndEnterCloseTheLeaderboard) {
  TempDir data;
  // The menu's ring: Settings, Start, Rate, the sound switch, Leaderboard.
  RunResult r = runGame("--headless --data-dir " + data.str(),
                        "advance 2.2\n" + repeat("key tab", 5) +
                            "key enter\nkey tab\nkey enter\n"  // open; Tab is taken; Enter closes
                            "key enter\nkey esc\n"             // open again; Esc closes
                            "key enter\nkey esc\nkey esc\n");  // and once more
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(focusFrom(r, 0).back(), "ButtonLeaderboard") << "a Tab while the display was open moved nothing";
  EXPECT_EQ(count(r, "services", "leaderboard"), 3) << "each Enter after a close opened it again";
  EXPECT_EQ(r.find("scene", "2"), -1) << "no key reached the start button";
}

TEST(KeyFlows, TheRatePromptHoldsTheRingAndItsAnswerHandsEnterBackToStart) {
  TempDir data;
  const std::string args = "--headless --data-dir " + data.str();
  ASSERT_EQ(runGame(args, "advance 2.2\n").exitCode, 0);
  RunResult r = runGame(args, "advance 2.2\nkey tab\nkey tab\nkey tab\nkey enter\nkey enter\nadvance 0.1\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(focusFrom(r, 0), (std::vector<std::string>{"ButtonRateNo", "ButtonRateYes", "ButtonRateNo"}));
  const int no = r.find("event", "eventRateNo"), start = r.find("tap", "ButtonStart");
  ASSERT_NE(no, -1) << "Enter answered the prompt";
  EXPECT_GT(start, no) << "the next Enter starts the game";
  EXPECT_NE(r.find("scene", "2"), -1);
}

TEST(KeyFlows, AnAnswerByTheRingLeadsItToTheNextControl) {
  const std::string seeded = "--headless --seed 11";
  TempDir probe;
  const Question q = firstQuestion(seeded + " --data-dir " + probe.str());
  ASSERT_GE(q.right, 0);
  const int wrong = q.right == 0 ? 1 : 0;
  struct Case {
    const char* what;
    int tabs;
    std::vector<std::string> ringAfterAnswer;
  };
  const Case cases[] = {
      // Right: the ring goes to the next button, Enter takes the next question, the ring its first answer.
      {"right", q.right + 1, {"ButtonNext", "Answer0"}},
      // Wrong: the ring goes to Continue on the game-over card.
      {"wrong", wrong + 1, {"ButtonContinue"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir data;
    RunResult r = runGame(seeded + " --data-dir " + data.str(),
                          "advance 2.2\nkey enter\nadvance 1.2\n" + repeat("key tab", c.tabs) +
                              "key enter\nadvance 3\nkey enter\nadvance 1.1\nfield gameEngine.rank\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const int answered = r.find("tap", "Answer" + std::to_string(c.tabs - 1));
    ASSERT_NE(answered, -1);
    EXPECT_EQ(focusFrom(r, answered), c.ringAfterAnswer);
    if (std::string(c.what) == "right") {
      EXPECT_NE(r.find("tap", "ButtonNext"), -1);
      EXPECT_EQ(r.value("gameEngine.rank"), "1");
    } else {
      EXPECT_NE(r.find("tap", "ButtonContinue"), -1) << "Enter presses Continue, not the dead answer";
    }
  }
}

TEST(KeyFlows, TheSoundSwitchKeepsTheRingSoEnterSwitchesAgain) {
  TempDir data;
  RunResult r = runGame("--headless --data-dir " + data.str(),
                        "advance 2.2\n" + repeat("key tab", 4) + "key enter\nkey enter\nkey m\nadvance 0.1\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto focus = focusFrom(r, 0);
  // Muted, on again, and muted by its shortcut: each time the ring moves to the switch's other face.
  ASSERT_GE(focus.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(focus.end() - 4, focus.end()),
            (std::vector<std::string>{"ButtonSoundOn", "ButtonSoundOff", "ButtonSoundOn", "ButtonSoundOff"}));
  std::vector<std::string> sound;
  for (const auto& s : r.of("store"))
    if (s.rfind("Sound=", 0) == 0) sound.push_back(s);
  EXPECT_EQ(sound, (std::vector<std::string>{"Sound=1", "Sound=0", "Sound=1", "Sound=0"}));
  EXPECT_EQ(r.find("scene", "2"), -1);
}

TEST(KeyFlows, TheSettingsPanelTakesTheRingAndEscGivesItBack) {
  TempDir data;
  RunResult r = runGame("--headless --data-dir " + data.str(),
                        "advance 2.2\nkey tab\nkey enter\n" + repeat("key tab", 5) +
                            "key enter\nkey esc\nkey enter\nkey esc\nkey esc\nstore MUSICON\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(focusFrom(r, 0),
            (std::vector<std::string>{"ButtonSettings", "ButtonMusic",  // opened: the first row
                                      "ButtonEffects", "ButtonLanguage", "ButtonMotion", "ButtonSettingsClose",
                                      "ButtonMusic",                    // round the panel only
                                      "ButtonSettings",                 // Esc closed it
                                      "ButtonMusic", "ButtonSettings"}));
  EXPECT_EQ(r.value("MUSICON"), "0") << "Enter on the ring's row switched the music";
  EXPECT_EQ(r.find("scene", "2"), -1);
}

TEST(KeyFlows, AKeyTheDriverDoesNotKnowEndsTheRun) {
  for (const char* name : {"f13", "", "shift+", "ab"}) {
    TempDir data;
    RunResult r = runGame("--headless --data-dir " + data.str(), std::string("advance 0.1\nkey ") + name + "\n");
    EXPECT_EQ(r.exitCode, 1) << name;
    EXPECT_NE(r.err.find("script line 2: key needs"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace app_test
