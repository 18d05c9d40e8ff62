// The game screen played through the real scenes and services: the moments of each flow as the
// trace times them.
#include <set>

#include "tests/quiz/quiz_run.h"

namespace quiz_test {
namespace {

TEST(QuestionReveal, CardSoundAtSixTenthsAndThePanelFilledAtOneSecond) {
  TempDir data;
  RunResult r = play(data, kEnterGame + "advance 0.9\nfield gameEngine.canAnswer\nadvance 0.2\nfield gameEngine.canAnswer\n"
                                        "field gameEngine.countHint\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const long long start = gameStart(r);
  ASSERT_GT(start, 0);
  EXPECT_EQ(timeOf(r, "sound", "5"), start + 600);  // the card, not the quiz sound
  EXPECT_EQ(timeOf(r, "active", "QuizPanel 1"), start + 1000);
  EXPECT_EQ(timeOf(r, "text", "QuizRank 1/1000"), start + 1000);
  EXPECT_EQ(timeOf(r, "active", "ButtonHint 1"), start + 1000);
  EXPECT_EQ(linesOf(r, "text", "AnswerText").size(), 4u);
  EXPECT_EQ(linesOf(r, "sprite", "QuizPhoto").size(), 1u);
  const auto values = r.of("value");
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0], "gameEngine.canAnswer=false");
  EXPECT_EQ(values[1], "gameEngine.canAnswer=true");
  EXPECT_EQ(values[2], "gameEngine.countHint=2");
  // A fresh install has no checkpoint: position 0, and no sound 4 anywhere.
  EXPECT_EQ(r.find("sound", "4"), -1);
}

TEST(AnswerReveal, CorrectVerdictAtOnePointTwoThenAchievementScoreCheckpointAndNext) {
  TempDir data;
  RunResult r = play(data, kFirstQuestion + "answer right\nadvance 0.5\nanswer wrong\nadvance 1.0\n"
                                            "field gameEngine.answeri\nstore GAMECHECKPOINT\nstore GAMESCORE\n"
                                            "tap ButtonNext\nadvance 1.1\nanswer right\nadvance 1.5\n"
                                            "store GAMECHECKPOINT\nstore GAMESCORE\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const int tapLine = indexOf(r, "tap", r.of("tap")[1]);  // [0] is the menu's start button
  const long long tap = ms(r.trace[tapLine].time);
  const std::string button = r.trace[tapLine].text;  // "AnswerK"
  // Twelve alternating looks 0.1 s apart, ending on "wrong" just before the verdict turns it
  // back; the second tap, 0.5 s in, changed nothing.
  std::vector<std::string> looks;
  std::vector<long long> at;
  for (auto& l : linesOf(r, "sprite", button + " ", tapLine)) {
    if (ms(l.time) > tap + 1200) break;
    looks.push_back(l.text.substr(button.size() + 1));
    at.push_back(ms(l.time) - tap);
  }
  ASSERT_EQ(looks.size(), 13u);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(looks[i], i % 2 == 0 ? "button_correct" : "button_wrong") << i;
    EXPECT_EQ(at[i], i * 100) << i;
  }
  EXPECT_EQ(looks[12], "button_correct");
  EXPECT_EQ(at[12], 1200);
  EXPECT_EQ(timeOf(r, "sprite", "QuizFrame frame_correct"), tap + 1200);
  EXPECT_EQ(timeOf(r, "sound", "1", tapLine), tap + 1200);
  EXPECT_EQ(timeOf(r, "services", "achievement CgkIpitchquizA0001 100"), tap + 1300);
  // No best score yet: question 1 reports 1 and stores rank 0; the checkpoint moves on.
  EXPECT_EQ(timeOf(r, "services", "score 1 CgkIpitchquizL0001"), tap + 1400);
  EXPECT_EQ(timeOf(r, "store", "GAMESCORE=0"), tap + 1400);
  EXPECT_EQ(timeOf(r, "store", "GAMECHECKPOINT=1"), tap + 1400);
  EXPECT_EQ(timeOf(r, "active", "ButtonNext 1"), tap + 1400);
  EXPECT_LT(indexOf(r, "services", "achievement CgkIpitchquizA0001 100"), indexOf(r, "services", "score 1 CgkIpitchquizL0001"));
  EXPECT_EQ(r.of("value")[0], "gameEngine.answeri=" + button.substr(6));
  // The hint button went with the tap.
  EXPECT_EQ(timeOf(r, "active", "ButtonHint 0"), tap);
  // Question 2 reports 2 and stores rank 1.
  EXPECT_GE(r.find("text", "QuizRank 2/1000"), 0);
  EXPECT_GE(r.find("services", "score 2 CgkIpitchquizL0001"), 0);
  EXPECT_EQ(r.value("GAMECHECKPOINT"), "1");
  EXPECT_EQ(r.of("value").back(), "GAMESCORE=1");
  EXPECT_EQ(r.of("value")[r.of("value").size() - 2], "GAMECHECKPOINT=2");
}

TEST(AnswerReveal, AfterAWrongAnswerTheRightOneTakesItsRightLookAtTheVerdict) {
  TempDir data;
  RunResult r = play(data, kFirstQuestion + "field gameEngine.currentPlayerName\nanswer wrong\nadvance 2\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const int tapLine = indexOf(r, "tap", r.of("tap")[1]);
  const long long tap = ms(r.trace[tapLine].time);
  const std::string tapped = r.trace[tapLine].text;
  const std::string right = r.value("gameEngine.currentPlayerName");
  // Which buttons bear the right name, from the labels the question wrote.
  std::set<std::string> bearers;
  for (auto& l : linesOf(r, "text", "AnswerText"))
    if (l.text.substr(l.text.find(' ') + 1) == right) bearers.insert("Answer" + l.text.substr(10, 1));
  ASSERT_EQ(bearers.size(), 1u);
  // The only look an untapped button takes during the reveal is the right one's, at the verdict.
  std::vector<std::string> others;
  for (auto& l : linesOf(r, "sprite", "Answer", tapLine))
    if (l.text.rfind(tapped + " ", 0) != 0) others.push_back(std::to_string(ms(l.time) - tap) + " " + l.text);
  EXPECT_EQ(others, (std::vector<std::string>{"1200 " + *bearers.begin() + " button_correct"}));
  EXPECT_EQ(timeOf(r, "sprite", tapped + " button_wrong", tapLine + 1), tap + 100);
}

TEST(AnswerReveal, WrongVerdictThenGameOverAtTwoPointSevenWithNothingSaved) {
  TempDir data;
  RunResult r = play(data, kFirstQuestion + "answer wrong\nadvance 2.69\nfield gameEngine.canAnswer\nadvance 0.05\n"
                                            "store GAMECHECKPOINT\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const int tapLine = indexOf(r, "tap", r.of("tap")[1]);
  const long long tap = ms(r.trace[tapLine].time);
  EXPECT_EQ(timeOf(r, "sprite", "QuizFrame frame_wrong"), tap + 1200);
  EXPECT_EQ(timeOf(r, "sound", "2"), tap + 1200);
  EXPECT_EQ(timeOf(r, "active", "PanelGameOver 1"), tap + 2700);
  EXPECT_EQ(timeOf(r, "text", "GameOverScore 1"), tap + 2700);
  // The interstitial loaded at the first frame shows with the game-over panel.
  EXPECT_EQ(timeOf(r, "ads", "interstitial show", tapLine), tap + 2700);
  EXPECT_EQ(r.find("store", "GAMECHECKPOINT=1"), -1);
  EXPECT_GE(r.find("value", "GAMECHECKPOINT absent"), 0);
  EXPECT_EQ(r.value("gameEngine.canAnswer"), "false");
  EXPECT_EQ(r.find("services", "score 1 CgkIpitchquizL0001"), -1);
}

// Six flashes among the first three buttons, then one wrong answer removed.
struct HintTrace {
  std::vector<std::pair<long long, int>> flashes;  // (ms from the start, button)
  std::vector<std::pair<long long, int>> darks;    // each flash's end: back to the normal look
  int removed = -1;
  long long removedAt = -1, answeringAt = -1;
  int hintSounds = 0, coinSounds = 0;
};

HintTrace readHint(const RunResult& r, int from, long long start) {
  HintTrace h;
  for (std::size_t i = from; i < r.trace.size(); ++i) {
    const TraceLine& l = r.trace[i];
    const long long t = ms(l.time) - start;
    if (t > 1750) break;
    if (l.kind == "sprite" && l.text.size() > 7 && l.text.rfind("Answer", 0) == 0 &&
        l.text.substr(8) == "button_highlight")
      h.flashes.push_back({t, l.text[6] - '0'});
    if (l.kind == "sprite" && l.text.size() > 7 && l.text.rfind("Answer", 0) == 0 &&
        l.text.substr(8) == "button_normal")
      h.darks.push_back({t, l.text[6] - '0'});
    if (l.kind == "active" && l.text.rfind("Answer", 0) == 0 && l.text.back() == '0') {
      h.removed = l.text[6] - '0';
      h.removedAt = t;
    }
    if (l.kind == "sound" && l.text == "6") ++h.hintSounds;
    if (l.kind == "sound" && l.text == "7") ++h.coinSounds;
    if (l.kind == "sprite" && l.text == "QuizFrame frame_normal") h.answeringAt = t;
  }
  return h;
}

TEST(Hint, SixFlashesAmongTheFirstThreeThenAWrongAnswerGoesAtOnePointSixFive) {
  TempDir data;
  RunResult r = play(data, kFirstQuestion + "tap ButtonHint\nad earn\nad close\nadvance 0.5\nfield gameEngine.canAnswer\n"
                                            "tap ButtonHint\nadvance 1.5\nfield gameEngine.canAnswer\n"
                                            "field gameEngine.countHint\nfield gameEngine.currentPlayerName\ndump\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const int frame = indexOf(r, "sprite", "QuizFrame frame_hint");
  ASSERT_GE(frame, 0);
  const long long start = ms(r.trace[frame].time);
  // The reward is paid in the first frame after the advertisement closed.
  EXPECT_EQ(start, ms(r.trace[indexOf(r, "ads", "rewarded event closed")].time) + 17);
  const HintTrace h = readHint(r, frame, start);
  ASSERT_EQ(h.flashes.size(), 7u);  // six flashes and the highlight of the removed answer
  ASSERT_EQ(h.darks.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(h.flashes[i].first, i * 250) << i;
    // Lit 0.15 s, then dark 0.1 s before the next.
    EXPECT_EQ(h.darks[i].first, i * 250 + 150) << i;
    EXPECT_EQ(h.darks[i].second, h.flashes[i].second) << i;
    EXPECT_LT(h.flashes[i].second, 3) << "the fourth button never flashes";
    if (i) {
      EXPECT_NE(h.flashes[i].second, h.flashes[i - 1].second) << i;
    }
  }
  EXPECT_EQ(h.flashes[6].first, 1500);
  EXPECT_EQ(h.flashes[6].second, h.removed);
  EXPECT_EQ(h.removedAt, 1650);
  EXPECT_EQ(h.answeringAt, 1750);
  EXPECT_EQ(h.hintSounds, 7);
  EXPECT_EQ(h.coinSounds, 1);
  EXPECT_EQ(timeOf(r, "text", "HintCount 1", frame), start + 1750);
  // A tap on the hint control meanwhile: the click, no advertisement, the button hidden.
  const auto values = r.of("value");
  EXPECT_EQ(values[0], "gameEngine.canAnswer=false");
  EXPECT_EQ(linesOf(r, "ads", "rewarded show").size(), 1u);
  EXPECT_EQ(values[1], "gameEngine.canAnswer=true");
  EXPECT_EQ(values[2], "gameEngine.countHint=1");
  // The removed button bore a wrong name.
  const std::string right = values[3].substr(std::string("gameEngine.currentPlayerName=").size());
  const std::string label = "AnswerText" + std::to_string(h.removed);
  std::string removedName;
  for (auto& l : linesOf(r, "text", label + " ")) removedName = l.text.substr(label.size() + 1);
  EXPECT_NE(removedName, right);
}

TEST(Hint, TheSecondHintLeavesTheRightAnswerAndOneWrongAndHidesTheHintButton) {
  TempDir data;
  RunResult r = play(data, kFirstQuestion + "tap ButtonHint\nad earn\nad close\nadvance 2\n"
                                            "tap ButtonHint\nad earn\nad close\nadvance 2\n"
                                            "field gameEngine.countHint\nanswer right\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::set<int> removed;
  for (auto& l : linesOf(r, "active", "Answer"))
    if (l.text.back() == '0') removed.insert(l.text[6] - '0');
  EXPECT_EQ(removed.size(), 2u);
  EXPECT_EQ(r.value("gameEngine.countHint"), "0");
  // Hidden at the end of the second hint, and the right answer is still there to tap.
  const auto hints = linesOf(r, "sprite", "QuizFrame frame_hint");
  ASSERT_EQ(hints.size(), 2u);
  const int second = indexOf(r, "sprite", "QuizFrame frame_hint", indexOf(r, "sprite", "QuizFrame frame_hint") + 1);
  EXPECT_EQ(timeOf(r, "active", "ButtonHint 0", second), ms(hints[1].time) + 1750);
  EXPECT_EQ(r.of("tap").back().rfind("Answer", 0), 0u);
}

// The reward is paid only once the advertisement is both earned and closed: frames that run
// between the two (the viewer looks at "Reward earned") pay nothing, for a hint or a continue.
TEST(Reward, NothingIsPaidBetweenTheEarnAndTheClose) {
  struct Case {
    const char* what;
    std::string before;         // up to the tap that shows the advertisement
    const char* kind;           // the trace line a payout makes
    const char* paid;
    const char* hintsLeft;      // once paid
  };
  const Case cases[] = {
      {"hint", kFirstQuestion + "tap ButtonHint\n", "sprite", "QuizFrame frame_hint", "1"},
      {"continue", kFirstQuestion + "answer wrong\nadvance 3\ntap ButtonContinue\n", "active", "PanelGameOver 0", "2"},
  };
  auto check = [](const Case& c) {  // each case checked whole, whatever the other does
    SCOPED_TRACE(c.what);
    TempDir data;
    RunResult r = play(data, c.before + "ad earn\nadvance 2\nfield gameEngine.countHint\nad close\nadvance 0.1\n"
                                        "field gameEngine.countHint\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto values = r.of("value");
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0], "gameEngine.countHint=2") << "two seconds after the earn, before the close";
    EXPECT_EQ(values[1], std::string("gameEngine.countHint=") + c.hintsLeft);
    const int closed = indexOf(r, "ads", "rewarded event closed");
    ASSERT_GE(closed, 0) << "no close: the advertisement was replaced while on screen (paid at the earn)";
    const int shown = indexOf(r, "ads", "rewarded show");
    ASSERT_GE(shown, 0);
    const int paid = indexOf(r, c.kind, c.paid, shown);
    ASSERT_GE(paid, 0) << "paid once closed";
    EXPECT_GT(paid, closed) << "paid before the close";
    EXPECT_EQ(ms(r.trace[paid].time), ms(r.trace[closed].time) + 17) << "in the first frame after the close";
  };
  for (const Case& c : cases) check(c);
}

TEST(GameOver, ContinueAfterARewardShowsTheSameQuestionWithTwoHints) {
  TempDir data;
  RunResult r = play(data, kFirstQuestion + "tap ButtonHint\nad earn\nad close\nadvance 2\nfield gameEngine.countHint\n"
                                            "answer wrong\nadvance 3\ntap ButtonContinue\nad earn\nad close\nadvance 1.1\n"
                                            "field gameEngine.countHint\nfield gameEngine.rank\ndump\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.value("gameEngine.countHint"), "1");
  EXPECT_EQ(r.of("value")[1], "gameEngine.countHint=2");
  EXPECT_EQ(r.value("gameEngine.rank"), "0");
  const int hidden = indexOf(r, "active", "PanelGameOver 0");
  ASSERT_GE(hidden, 0);
  // The continue's reveal, not a hint: the card sound and the panel again, every button back.
  EXPECT_EQ(timeOf(r, "sound", "5", hidden), ms(r.trace[hidden].time) + 600);
  EXPECT_EQ(linesOf(r, "sprite", "QuizFrame frame_hint").size(), 1u);  // the first hint's only
  const std::string dump = r.of("dump").back();
  for (int i = 0; i < 4; ++i)
    EXPECT_NE(dump.find("{\"name\":\"Answer" + std::to_string(i) + "\",\"shown\":true"), std::string::npos) << i;
  // The same photo: one photo sprite change only, at the first question.
  EXPECT_EQ(linesOf(r, "sprite", "QuizPhoto").size(), 1u);
}

TEST(GameOver, PlayAgainRevealsTheSameQuestionAtOnceWithoutAnAdvertisement) {
  TempDir data;
  RunResult r = play(data, kFirstQuestion + "answer wrong\nadvance 3\ntap ButtonPlayAgain\nadvance 1.1\n"
                                            "field gameEngine.rank\nfield gameEngine.canAnswer\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const int hidden = indexOf(r, "active", "PanelGameOver 0");
  ASSERT_GE(hidden, 0);
  EXPECT_EQ(indexOf(r, "ads", "rewarded show"), -1);
  EXPECT_EQ(timeOf(r, "active", "QuizPanel 1", hidden), ms(r.trace[hidden].time) + 1000);
  EXPECT_EQ(r.value("gameEngine.rank"), "0");
  EXPECT_EQ(r.value("gameEngine.canAnswer"), "true");
}

TEST(GameOver, HomeShowsTheLoadingCoverAndOpensTheMenu) {
  TempDir data;
  RunResult r = play(data, kFirstQuestion + "answer wrong\nadvance 3\ntap ButtonHomeGameOver\nadvance 0.1\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const int tap = indexOf(r, "tap", "ButtonHomeGameOver");
  ASSERT_GE(tap, 0);
  EXPECT_EQ(r.trace[tap + 1].text, "0");  // the click
  EXPECT_EQ(r.trace[tap + 2].text, "PanelLoading 1");
  EXPECT_EQ(r.of("scene").back(), "1");
}

TEST(GameOver, AContinueSpendsItsRewardOnTheContinueEvenAfterAStaleHintRequest) {
  TempDir data;
  // No advertisement can load, so the hint request stays pending; then ads fill again.
  RunResult r = play(data, kEnterGame + "ads fill off\nadvance 1.1\ntap ButtonHint\nads fill on\n"
                                        "answer wrong\nadvance 3\ntap ButtonContinue\nadvance 0.1\ntap ButtonContinue\n"
                                        "ad earn\nad close\nadvance 2\nfield gameEngine.countHint\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_GE(r.find("active", "PanelGameOver 0"), 0);
  EXPECT_EQ(r.find("sprite", "QuizFrame frame_hint"), -1);
  EXPECT_EQ(r.value("gameEngine.countHint"), "2");
}

TEST(Progress, TheBestScoreIsReportedOnlyWhenBeaten) {
  struct Case {
    int best, checkpoint;
    bool reported;
  };
  // Stored best 999 (after a win) reports nothing below 1000; a position equal to the best
  // reports its number again.
  for (const Case c : {Case{999, 5, false}, Case{5, 5, true}, Case{4, 5, true}, Case{6, 5, false}}) {
    TempDir data;
    seedStore(data, {{"GAMESCORE", c.best}, {"GAMECHECKPOINT", c.checkpoint}});
    RunResult r = play(data, kFirstQuestion + "answer right\nadvance 1.5\nstore GAMESCORE\nstore GAMECHECKPOINT\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.find("services", "score 6 CgkIpitchquizL0001") >= 0, c.reported) << c.best;
    EXPECT_EQ(r.value("GAMESCORE"), std::to_string(c.reported ? 5 : c.best)) << c.best;
    EXPECT_EQ(r.value("GAMECHECKPOINT"), "6");
  }
}

// The panel's text binders run as it shows: the last of their lines (texts written, failing
// rows logged) right after the panel's own line, or that line when they wrote nothing.
int afterWinnerTexts(const RunResult& r, int shown) {
  if (shown < 0) return shown;
  while (shown + 1 < static_cast<int>(r.trace.size()) &&
         (r.trace[shown + 1].kind == "log" || r.trace[shown + 1].kind == "text"))
    ++shown;
  return shown;
}

TEST(Winner, AfterTheLastQuestionTheWinnerPanelAndANewOrder) {
  TempDir data;
  RunResult first = play(data, "advance 0.1\nstore GAMEQQ_999\n");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  seedStore(data, {{"GAMECHECKPOINT", 999}});
  RunResult r = play(data, kFirstQuestion + "answer right\nadvance 1.5\nstore GAMECHECKPOINT\ntap ButtonNext\n"
                                            "advance 0.1\nfield gameEngine.rank\nstore GAMECHECKPOINT\nstore GAMEQQ_999\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_GE(r.find("text", "QuizRank 1000/1000"), 0);
  EXPECT_GE(r.find("services", "achievement CgkIpitchquizA1000 100"), 0);
  EXPECT_EQ(r.of("value")[0], "GAMECHECKPOINT=1000");
  const int shown = afterWinnerTexts(r, indexOf(r, "active", "PanelWinner 1"));
  ASSERT_GE(shown, 0);
  // Emptied, checkpoint 0, then the new order, all in the tap.
  EXPECT_EQ(r.trace[shown + 1].text, "GAMEQQ_999=");
  EXPECT_EQ(r.trace[shown + 2].text, "GAMECHECKPOINT=0");
  EXPECT_EQ(r.trace[shown + 3].text.rfind("GAMEQQ_999=", 0), 0u);
  EXPECT_EQ(r.value("gameEngine.rank"), "999");
  EXPECT_EQ(r.of("value")[2], "GAMECHECKPOINT=0");
  EXPECT_NE(r.value("GAMEQQ_999"), first.value("GAMEQQ_999"));
  EXPECT_EQ(r.value("GAMEQQ_999").size(), first.value("GAMEQQ_999").size());
  // No reveal followed: the last question stays beneath the panel.
  EXPECT_EQ(r.find("text", "QuizRank 1/1000"), -1);
}

TEST(Winner, AStoredCheckpointOfAThousandLeadsToTheWinnerAndANegativeOneStartsAtTheFirstQuestion) {
  {
    TempDir data;
    seedStore(data, {{"GAMECHECKPOINT", 1000}});
    RunResult r = play(data, kFirstQuestion + "field gameEngine.rank\nstore GAMECHECKPOINT\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const int shown = afterWinnerTexts(r, indexOf(r, "active", "PanelWinner 1"));
    ASSERT_GE(shown, 0);
    EXPECT_EQ(r.trace[shown + 1].text, "GAMEQQ_999=");
    EXPECT_EQ(r.trace[shown + 2].text, "GAMECHECKPOINT=0");
    EXPECT_EQ(r.value("gameEngine.rank"), "999");
    EXPECT_EQ(r.value("GAMECHECKPOINT"), "0");
    EXPECT_EQ(r.find("active", "QuizPanel 1"), -1);
  }
  {
    TempDir data;
    seedStore(data, {{"GAMECHECKPOINT", -5}});
    RunResult r = play(data, kFirstQuestion + "field gameEngine.rank\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_GE(r.find("text", "QuizRank 1/1000"), 0);
    EXPECT_EQ(r.value("gameEngine.rank"), "0");
  }
}

TEST(Driver, AnswerTapsANameOrEndsTheRunWhenThereIsNone) {
  TempDir data;
  RunResult r = play(data, kEnterGame + "advance 0.5\nanswer right\n");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("answer right"), std::string::npos) << r.err;
  RunResult bad = play(data, kFirstQuestion + "answer maybe\n");
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.err.find("'right' or 'wrong'"), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace quiz_test
