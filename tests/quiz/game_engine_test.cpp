// The controller's rules that a whole run cannot reach: scripted draws, guards while leaving,
// and the hint on questions no ordinary flow produces.
#include <algorithm>
#include <thread>

#include "tests/quiz/quiz_fixture.h"

namespace quiz_test {
namespace {

using Access = gameEngineTestAccess;

TEST_F(QuizTest, AnInterstitialIsAskedForFromTheFiftyFirstQuestionOn) {
  struct Case {
    int checkpoint;
    bool asked;
  };
  for (const Case c : {Case{49, false}, Case{50, true}, Case{120, true}}) {
    enterGame(c.checkpoint);
    seconds(1.1);
    random_.calls.clear();
    random_.script = {99};  // the draw, when it is made, says show
    journal_.clear();
    quiz().actionAnswer(answerIndex(true));
    seconds(1.5);
    const bool drew = std::any_of(random_.calls.begin(), random_.calls.end(),
                                  [](const auto& call) { return call.min == 0 && call.max == 100; });
    EXPECT_EQ(drew, c.asked) << "question " << c.checkpoint + 1;
    const auto shows = std::count_if(journal_.begin(), journal_.end(), [](const std::string& line) {
      return line.rfind("interstitial", 0) == 0 && line.ends_with(" show");
    });
    EXPECT_EQ(shows, c.asked ? 1 : 0) << "question " << c.checkpoint + 1;
    random_.script.clear();
  }
}

// A rewarded advertisement closed before its reward: half a second later the player is told why,
// in their language, and the next one is asked for, so that the next tap shows it. A reward the
// SDK reports just after the close still pays, and nothing is said.
TEST_F(QuizTest, ARewardedAdvertisementClosedBeforeItsRewardSaysWhyAndAsksForTheNext) {
  using Event = services_test::FakeRewarded::Event;
  struct Case {
    std::string language;
    const char* setting;  // the player's language setting
    bool rewardAfterClose;
    std::string notice;
  };
  const Case cases[] = {
      {kLanguageEnglish, "system", false, "No reward: the reward needs the whole advertisement."},
      {kLanguageTurkish, "system", false, "Ödül yok: ödül için reklamın tamamı izlenmeli."},
      {kLanguageEnglish, "tr", false, "Ödül yok: ödül için reklamın tamamı izlenmeli."},
      {kLanguageTurkish, "es", false, "Sin recompensa: hay que ver el anuncio entero."},
      {kLanguageEnglish, "system", true, ""},
  };
  auto shows = [&] {
    return std::count_if(journal_.begin(), journal_.end(),
                         [](const std::string& l) { return l.starts_with("rewarded") && l.ends_with(" show"); });
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notice);
    device_.language = c.language;
    store_.texts["LANGUAGE"] = c.setting;
    device_.notices.clear();
    gameEngine& g = enterGame(0);
    seconds(1.1);
    journal_.clear();
    call("actionHint");
    services_test::FakeRewarded* first = ads_.lastRewarded;
    ASSERT_EQ(shows(), 1);
    first->raise(Event::opening);
    first->raise(Event::closed);
    seconds(0.4);
    EXPECT_TRUE(device_.notices.empty()) << "nothing said while a late reward may still come";
    EXPECT_EQ(ads_.lastRewarded, first);
    if (c.rewardAfterClose) first->raise(Event::earned);
    seconds(0.2);
    if (c.rewardAfterClose) {
      EXPECT_TRUE(device_.notices.empty());
      EXPECT_EQ(Access::countHint(g), 1) << "the late reward paid for the hint";
      continue;
    }
    ASSERT_EQ(device_.notices.size(), 1u);
    EXPECT_EQ(device_.notices[0].substr(0, c.notice.size()), c.notice);
    EXPECT_EQ(Access::countHint(g), 2) << "nothing paid";
    ASSERT_NE(ads_.lastRewarded, first) << "the next one is asked for at once";
    EXPECT_TRUE(ads_.lastRewarded->loaded);
    ads_.lastRewarded->raise(Event::loaded);
    journal_.clear();
    call("actionHint");
    EXPECT_EQ(shows(), 1) << "the next tap shows it";
    seconds(1);
    EXPECT_EQ(device_.notices.size(), 1u) << "said once";
  }
}

// A close that comes while the flag still holds an earlier unpaid close (the next advertisement's
// opening and close between two frames, as an SDK on another thread may post them) is a close
// of its own: it is told half a second later and the next one asked for. The flag read once a
// frame saw no change, said nothing and asked for nothing, so the next tap found none loaded.
TEST_F(QuizTest, ACloseThatFollowsAnEarlierUnpaidOneBetweenTwoFramesIsStillTold) {
  using Event = services_test::FakeRewarded::Event;
  gameEngine& g = enterGame(0);
  seconds(1.1);
  call("actionHint");
  services_test::FakeRewarded* first = ads_.lastRewarded;
  first->raise(Event::opening);
  first->raise(Event::closed);
  seconds(0.6);
  ASSERT_EQ(device_.notices.size(), 1u);
  services_test::FakeRewarded* second = ads_.lastRewarded;
  ASSERT_NE(second, first);
  call("actionHint");
  ASSERT_EQ(journalCount("rewarded2 show"), 1);
  second->raise(Event::opening);
  second->raise(Event::closed);
  seconds(0.6);
  EXPECT_EQ(device_.notices.size(), 2u) << "the second close is told too";
  EXPECT_NE(ads_.lastRewarded, second) << "and the next one asked for";
  EXPECT_EQ(Access::countHint(g), 2) << "nothing paid";
}

// A reward the SDK reports long after the close (after the notice, with the next advertisement
// loaded) still pays what the player watched for: the closed advertisement is kept until the
// next one shows.
TEST_F(QuizTest, ARewardReportedLateStillPaysUntilTheNextShow) {
  using Event = services_test::FakeRewarded::Event;
  for (const bool hint : {true, false}) {
    SCOPED_TRACE(hint ? "a hint" : "a continue");
    gameEngine& g = enterGame(0);
    seconds(1.1);
    journal_.clear();
    if (!hint) {
      call("actionAnswer", answerIndex(false));
      seconds(3);
      ASSERT_TRUE(object("PanelGameOver").isShown());
    }
    call(hint ? "actionHint" : "actionContinue");
    services_test::FakeRewarded* watched = ads_.lastRewarded;
    watched->raise(Event::opening);
    watched->raise(Event::closed);
    seconds(2);
    ASSERT_NE(ads_.lastRewarded, watched) << "the next one asked for";
    ads_.lastRewarded->raise(Event::loaded);
    ASSERT_EQ(journalCount(std::string(hint ? "rewarded1" : "rewarded2") + " released"), 0)
        << "the watched advertisement is kept for its reward";
    watched->raise(Event::earned);
    frames(1);
    if (hint) {
      EXPECT_EQ(Access::countHint(g), 1) << "the hint is paid";
    } else {
      EXPECT_FALSE(object("PanelGameOver").isShown()) << "the run continues";
    }
  }
}

// Kept no longer than the next show; and a reward for a hint that comes once the question has
// been answered has nothing left to remove: it pays nothing and answering stays off.
TEST_F(QuizTest, ALateRewardIsLetGoOfAtTheNextShowAndPaysNoHintOnAnAnsweredQuestion) {
  using Event = services_test::FakeRewarded::Event;
  gameEngine& g = enterGame(0);
  seconds(1.1);
  call("actionHint");
  services_test::FakeRewarded* watched = ads_.lastRewarded;
  watched->raise(Event::opening);
  watched->raise(Event::closed);
  seconds(0.6);
  call("actionAnswer", answerIndex(true));
  ASSERT_EQ(journalCount("rewarded1 released"), 0);
  watched->raise(Event::earned);
  frames(1);
  EXPECT_EQ(Access::countHint(g), 2);
  EXPECT_FALSE(Access::canAnswer(g));
  EXPECT_FALSE(adManager::isRewarded || adManager::isClosed || adManager::isHint);
  seconds(1.5);
  EXPECT_EQ(store_.ints["GAMECHECKPOINT"], 1) << "the answer is judged as ever";

  call("actionGameNext");
  seconds(1.1);
  journal_.clear();
  call("actionHint");
  watched = ads_.lastRewarded;
  watched->raise(Event::opening);
  watched->raise(Event::closed);
  seconds(0.6);
  ASSERT_EQ(journalCount("rewarded3 show"), 1);
  ads_.lastRewarded->raise(Event::loaded);
  EXPECT_EQ(journalCount("rewarded3 released"), 0);
  call("actionHint");
  EXPECT_EQ(journal_.end()[-2], "rewarded3 released") << "let go of as the next one shows";
  EXPECT_EQ(journal_.back(), "rewarded4 show");
}

// A tap that finds no advertisement loaded asks for one and tells the player to try again.
TEST_F(QuizTest, ATapWithNoAdvertisementLoadedSaysSoAndAsksForOne) {
  ads_.fills = false;
  enterGame(0);
  seconds(1.1);
  journal_.clear();
  call("actionHint");
  EXPECT_EQ(journalCount("rewarded2 create " + std::string(build_settings::ad_units::production_rewarded)), 1);
  ASSERT_EQ(device_.notices.size(), 1u);
  EXPECT_EQ(device_.notices[0], "The advertisement is still loading.\nTry again in a moment.");
}

// A window sleeps while the engine has nothing due. The advertisement's events come from the
// SDK's thread as work posted to the main queue: the post is what wakes the window, and the
// frame it wakes for runs the handlers and then the reward poll.
TEST_F(QuizTest, ARewardPostedFromAnotherThreadWakesTheIdleGameScreenAndIsPaid) {
  gameEngine& g = enterGame();
  seconds(1.1);
  ASSERT_TRUE(Access::canAnswer(g));
  call("actionHint");
  ASSERT_TRUE(adManager::isHint);
  seconds(1);
  ASSERT_EQ(engine_->nextWake(), std::nullopt) << "the question on screen, nothing due: the window sleeps";
  std::atomic<int> woken{0};
  queue_.setWaker([&] { ++woken; });
  std::thread sdk([this] {
    queue_.post([] { adManager::HandleUserEarnedReward(nullptr, {}); });
    queue_.post([] { adManager::HandleRewardBasedVideoClosed(nullptr, {}); });
  });
  sdk.join();
  queue_.setWaker({});
  EXPECT_EQ(woken, 2);
  EXPECT_FALSE(adManager::isRewarded) << "nothing runs on the SDK's thread";
  ASSERT_EQ(engine_->nextWake(), clock_.now()) << "posted work is due at once";
  frames(1);
  EXPECT_EQ(Access::countHint(g), 1) << "the hint is paid in the frame the post woke";
  EXPECT_FALSE(Access::canAnswer(g)) << "the hint sequence runs";
  EXPECT_FALSE(adManager::isRewarded || adManager::isClosed || adManager::isHint);
}

TEST_F(QuizTest, WhileLeavingEveryGuardedControlDoesNothing) {
  gameEngine& g = enterGame(3);
  seconds(1.1);
  call("actionHome");  // by its operation, so the menu load waits for the end of the frame
  ASSERT_TRUE(Access::paused(g));
  EXPECT_TRUE(object("PanelLoading").isShown());
  audio_.played.clear();
  journal_.clear();
  call("actionHome");
  call("actionHomeGameOver");
  call("actionContinue");
  call("actionPlayAgain");
  call("actionRate");
  EXPECT_TRUE(audio_.played.empty()) << "no second click";
  EXPECT_EQ(journalCount("rewarded1 show"), 0);
  EXPECT_TRUE(device_.opened.empty());
  EXPECT_FALSE(g.hasSequences()) << "no reveal started";
  // The hint control still clicks, as it always does, but shows nothing.
  call("actionHint");
  EXPECT_EQ(audio_.played, std::vector<std::string>{"shot menu"});
  EXPECT_FALSE(adManager::isHint);
  frames(1);
  EXPECT_EQ(engine_->currentScene(), 1);
}

TEST_F(QuizTest, AHintWithNoButtonToFlashOrRemoveSkipsThoseStepsAndStillEndsAnswering) {
  gameEngine& g = enterGame();
  seconds(1.1);
  for (int i = 0; i < 4; ++i) g.buttons[i]->owner().setActive(false);
  call("aHint");
  seconds(1.8);
  EXPECT_TRUE(Access::canAnswer(g));
  EXPECT_EQ(std::count(audio_.played.begin(), audio_.played.end(), "shot hint"), 0);
  EXPECT_EQ(std::count(audio_.played.begin(), audio_.played.end(), "shot coin"), 0);
  EXPECT_FALSE(g.hasSequences());
  // One button of the first three left: the first flash lights it, the others are skipped.
  for (int i = 0; i < 4; ++i) g.buttons[i]->owner().setActive(i == 1 || i == 3);
  audio_.played.clear();
  call("aHint");
  seconds(1.8);
  EXPECT_TRUE(Access::canAnswer(g));
  EXPECT_FALSE(g.hasSequences());
}

TEST_F(QuizTest, AWrongButtonBearingTheRightNameCountsAsRightAndIsTheOneTwoHintsLeave) {
  gameEngine& g = enterGame();
  seconds(1.1);
  const int right = answerIndex(true);
  const int twin = (right + 1) % 4;
  g.buttonsTexts[twin]->setText(g.rightName());
  for (int hint = 0; hint < 2; ++hint) {
    call("aHint");
    seconds(1.8);
  }
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(g.buttons[i]->owner().isShown(), i == right || i == twin) << i;
  g.actionAnswer(twin);
  seconds(1.5);
  EXPECT_EQ(look(twin), "button_correct");
  EXPECT_EQ(g.imageQuizFrame->sprite().name, "frame_correct");
  EXPECT_EQ(store_.ints["GAMECHECKPOINT"], 1);
}

TEST_F(QuizTest, TheRemovedAnswerIsNeverRightNorAlreadyHiddenAndTheFourthMayGo) {
  // Many hints on fresh questions: across them the fourth button is removed at least once, never
  // flashed, and the right answer is never the one removed.
  bool fourthRemoved = false;
  gameEngine& g = enterGame();
  for (int question = 0; question < 40; ++question) {
    call("actionGameCurrent");
    seconds(1.1);
    const int right = answerIndex(true);
    call("aHint");
    // The flashes fill the first 1.5 s; the answer to remove lights at 1.5 s, goes at 1.65 s.
    for (int f = 1; f <= 110; ++f) {
      frames(1);
      if (f < 90) {
        ASSERT_NE(look(3), "button_highlight") << "question " << question << " frame " << f;
      }
    }
    int hidden = 0;
    for (int i = 0; i < 4; ++i) hidden += !g.buttons[i]->owner().isShown();
    ASSERT_EQ(hidden, 1);
    EXPECT_TRUE(g.buttons[right]->owner().isShown());
    if (!g.buttons[3]->owner().isShown()) fourthRemoved = true;
  }
  EXPECT_TRUE(fourthRemoved);
}

TEST_F(QuizTest, SetCPointStoresTheLastMultipleOfTenAtOrBelowTheRank) {
  gameEngine& g = enterGame();
  for (auto [rank, stored] : {std::pair{37, 30}, {40, 40}, {9, 0}, {0, 0}, {999, 990}}) {
    Access::setRank(g, rank);
    Access::setCPoint(g);
    EXPECT_EQ(store_.ints["GAMECHECKPOINT"], stored) << rank;
  }
}

namespace answer_event {

// The params of the question_answered events sent so far.
std::vector<std::map<std::string, std::string>> answers(const testing_support::FakeAnalytics& analytics) {
  std::vector<std::map<std::string, std::string>> out;
  for (const auto& s : analytics.sent)
    if (s.name == "question_answered" && s.params) out.push_back(*s.params);
  return out;
}

}  // namespace answer_event

// Each tap on an answer sends one event: the player's roster id, the question number, the
// verdict, the hints paid for on this showing, the seconds since answering was enabled (on the
// game's clock), and how the question came on screen.
TEST_F(QuizTest, EachAnswerSendsWhoWasAskedTheVerdictHintsTimeAndHowItCame) {
  using answer_event::answers;
  gameEngine& g = enterGame(4);
  seconds(1.1);
  const int fifth = utilityEngine::Instance()->getPlayer(4).id;
  seconds(2.5);
  g.actionAnswer(answerIndex(true));
  g.actionAnswer(answerIndex(false));  // ignored, and sends nothing
  seconds(1.5);
  auto sent = answers(analytics_);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].at("player"), std::to_string(fifth));
  EXPECT_EQ(sent[0].at("question"), "5");
  EXPECT_EQ(sent[0].at("correct"), "true");
  EXPECT_EQ(sent[0].at("hints"), "0");
  // Answering began 1.0 s into the reveal, 2.6 s before the tap.
  EXPECT_NEAR(std::stod(sent[0].at("seconds")), 2.6, 0.02);
  EXPECT_EQ(sent[0].at("shown_by"), "start");

  // The next question: one hint paid for by a rewarded advertisement, then a wrong answer.
  call("actionGameNext");
  seconds(1.1);
  adManager::isHint = true;
  adManager::isRewarded = true;
  adManager::isClosed = true;
  seconds(2);
  ASSERT_EQ(Access::countHint(g), 1);
  g.actionAnswer(answerIndex(false));
  seconds(3);
  sent = answers(analytics_);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].at("question"), "6");
  EXPECT_EQ(sent[1].at("correct"), "false");
  EXPECT_EQ(sent[1].at("hints"), "1");
  EXPECT_NEAR(std::stod(sent[1].at("seconds")), 2.1, 0.02) << "the hint's own time counts";
  EXPECT_EQ(sent[1].at("shown_by"), "next");

  // Game over, left by a retry, then by a continue after a rewarded advertisement.
  call("actionPlayAgain");
  seconds(1.1);
  g.actionAnswer(answerIndex(false));
  seconds(3);
  adManager::isRewarded = true;
  adManager::isClosed = true;
  seconds(1.1);
  g.actionAnswer(answerIndex(true));
  sent = answers(analytics_);
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[2].at("shown_by"), "retry");
  EXPECT_EQ(sent[2].at("hints"), "0") << "a new showing has its two hints again";
  EXPECT_EQ(sent[3].at("shown_by"), "continue");
  EXPECT_EQ(sent[3].at("question"), "6");
  // A scene control that shows the question again names it so.
  seconds(1.5);
  call("actionGameCurrent");
  seconds(1.1);
  g.actionAnswer(answerIndex(true));
  EXPECT_EQ(answers(analytics_).back().at("shown_by"), "again");
}

}  // namespace
}  // namespace quiz_test
