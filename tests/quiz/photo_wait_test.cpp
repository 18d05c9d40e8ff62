// A question whose photo has not come (the browser on a slow or dropped line): the reveal holds it
// back for a moment, then shows it with the card saying so and a retry, and the answers wait until
// the photo is shown. The wait costs nothing: nothing is stored, no game over, both hints kept.
#include <map>

#include "tests/quiz/quiz_fixture.h"
#include "tests/quiz/quiz_run.h"

namespace quiz_test {
namespace {

using Access = gameEngineTestAccess;
using core::SpriteReadiness;

// The fixture's resources with some photos not here: each named one stands as set until it is
// taken out of `stands` (it came); a retry makes it `onRetry`.
class PhotosOnTheirWay final : public core::Resources {
 public:
  explicit PhotosOnTheirWay(core::Resources& inner) : inner_(inner) {}
  std::map<std::string, SpriteReadiness> stands;
  SpriteReadiness onRetry = SpriteReadiness::pending;
  std::vector<std::string> retried;

  core::Sprite loadSprite(const std::string& n) override {
    return spriteReadiness(n) == SpriteReadiness::ready ? inner_.loadSprite(n) : core::Sprite{};
  }
  SpriteReadiness spriteReadiness(const std::string& n) override {
    auto it = stands.find(n);
    return it == stands.end() ? SpriteReadiness::ready : it->second;
  }
  void askAgain(const std::string& n) override {
    retried.push_back(n);
    if (onRetry == SpriteReadiness::ready) stands.erase(n);
    else if (stands.count(n)) stands[n] = onRetry;
  }
  core::Clip loadClip(const std::string& n) override { return inner_.loadClip(n); }
  std::string contentDir() const override { return inner_.contentDir(); }

 private:
  core::Resources& inner_;
};

// What the store held when the wait began.
struct Stored {
  decltype(testing_support::MemoryStore::ints) ints;
  decltype(testing_support::MemoryStore::texts) texts;
};

class PhotoWaitTest : public QuizTest {
 protected:
  PhotoWaitTest() { core::platform().resources = &photos_; }
  std::string photoOf(int rank) { return std::to_string(utilityEngine::Instance()->getPlayer(rank).id); }
  bool shown(const std::string& name) { return object(name).isShown(); }
  Stored stored() const { return {store_.ints, store_.texts}; }
  // What the wait must leave alone: the store, the services' reports, the advertisements (a hint
  // is paid by one), the hints, the run.
  void expectNothingSpent(const Stored& before) {
    EXPECT_EQ(store_.ints, before.ints);
    EXPECT_EQ(store_.texts, before.texts);
    for (const std::string& line : journal_) {
      EXPECT_NE(line.rfind("report", 0), 0u) << line;
      EXPECT_FALSE(line.rfind("rewarded", 0) == 0 && line.ends_with(" show")) << line;
    }
    EXPECT_FALSE(shown("PanelGameOver"));
    EXPECT_EQ(Access::countHint(quiz()), kHintsPerQuestion);
  }
  PhotosOnTheirWay photos_{resources_};
};

TEST_F(PhotoWaitTest, APhotoOnItsWayHoldsTheQuestionBackThenTheCardSaysSoAndTheAnswersWaitUntilItComes) {
  const std::string photo = photoOf(0);
  photos_.stands[photo] = SpriteReadiness::pending;
  gameEngine& g = enterGame(0);
  const Stored before = stored();
  journal_.clear();
  seconds(1.1);
  EXPECT_FALSE(shown("QuizPanel")) << "the question waits a moment for its photo";
  seconds(Access::photoPatience());
  ASSERT_TRUE(shown("QuizPanel"));
  EXPECT_TRUE(shown("PhotoMissing"));
  EXPECT_TRUE(shown("ButtonPhotoRetry"));
  EXPECT_FALSE(g.imageQuiz->sprite());
  EXPECT_FALSE(shown("ButtonHint"));
  EXPECT_FALSE(Access::canAnswer(g));
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(g.buttons[i]->owner().isShown()) << "the names are there to read";
    g.actionAnswer(i);
  }
  call("actionHint");
  seconds(3);
  EXPECT_EQ(g.imageQuizFrame->sprite().name, "frame_normal") << "no answer was judged";
  expectNothingSpent(before);
  // The photo comes (the fetch on its way finished): the question goes on, its time to answer
  // counted from now.
  photos_.stands.erase(photo);
  seconds(0.2);
  EXPECT_EQ(g.imageQuiz->sprite().name, photo);
  EXPECT_FALSE(shown("PhotoNotice"));
  EXPECT_TRUE(shown("ButtonHint"));
  EXPECT_TRUE(Access::canAnswer(g));
  expectNothingSpent(before);
  g.actionAnswer(answerIndex(true));
  seconds(1.5);
  EXPECT_EQ(store_.ints["GAMECHECKPOINT"], 1);
  EXPECT_TRUE(photos_.retried.empty());
}

TEST_F(PhotoWaitTest, APhotoGivenUpOnShowsTheCardAtOnceAndARetryAsksUntilItComes) {
  const std::string photo = photoOf(0);
  photos_.stands[photo] = SpriteReadiness::failed;
  gameEngine& g = enterGame(0);
  const Stored before = stored();
  journal_.clear();
  seconds(1.1);
  ASSERT_TRUE(shown("PhotoMissing")) << "nothing on its way: no reason to wait";
  // A retry on a line still down: the card says it asks, then, after its moment, that the photo
  // has not come, with the retry again.
  call("actionRetryPhoto");
  EXPECT_EQ(photos_.retried, std::vector<std::string>{photo});
  EXPECT_TRUE(shown("PhotoAsking"));
  EXPECT_FALSE(shown("ButtonPhotoRetry"));
  seconds(Access::photoPatience() + 0.2);
  EXPECT_TRUE(shown("PhotoMissing"));
  EXPECT_FALSE(Access::canAnswer(g));
  expectNothingSpent(before);
  // The line is back: the next retry brings it.
  photos_.onRetry = SpriteReadiness::ready;
  call("actionRetryPhoto");
  seconds(0.2);
  EXPECT_EQ(g.imageQuiz->sprite().name, photo);
  EXPECT_FALSE(shown("PhotoNotice"));
  EXPECT_TRUE(Access::canAnswer(g));
  expectNothingSpent(before);
}

// The same through the driver and the real keys, taps and scenes: `portraits withhold` holds the
// next question's photo back, a tap and the key 1 on the waiting answers do nothing, Enter asks
// again (still withheld), and after `portraits release` the retry's tap brings the photo.
TEST(PhotoWaitRun, WithheldPhotoTheAnswersWaitRetryBringsItAndNothingIsStoredMeanwhile) {
  TempDir data;
  RunResult r = play(data, kFirstQuestion + "answer right\nadvance 1.6\nportraits withhold\ntap ButtonNext\n"
                                            "advance 4.1\nkey 1\nanswer right\nadvance 2\nkey enter\nadvance 4\n"
                                            "portraits release\nadvance 1\ntap ButtonPhotoRetry\nadvance 0.2\n"
                                            "answer right\nadvance 1.6\nstore GAMECHECKPOINT\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto withheld = linesOf(r, "portrait", "withheld ");
  ASSERT_EQ(withheld.size(), 1u);
  const std::string photo = withheld[0].text.substr(9);
  const int held = indexOf(r, "portrait", "withheld " + photo);
  const int came = indexOf(r, "sprite", "QuizPhoto " + photo);
  ASSERT_GT(came, held);
  EXPECT_EQ(timeOf(r, "active", "PhotoMissing 1", held), ms(withheld[0].time) + 3000);
  // Asked again twice (Enter, then the tap); the photo came with the second.
  EXPECT_EQ(linesOf(r, "portrait", "asked again " + photo).size(), 2u);
  EXPECT_LT(indexOf(r, "portrait", "asked again " + photo, indexOf(r, "portrait", "asked again " + photo) + 1), came);
  // Between the withheld photo and its coming: answers tapped and keyed, nothing judged, stored,
  // reported or ended.
  for (int i = held; i < came; ++i) {
    const TraceLine& l = r.trace[i];
    EXPECT_NE(l.kind, "store") << l.text;
    EXPECT_NE(l.kind, "event") << l.text;
    EXPECT_NE(l.kind, "services") << l.text;
    EXPECT_NE(l.text, "PanelGameOver 1");
  }
  EXPECT_GE(indexOf(r, "tap", "Answer0", held), 0);
  // Then the question plays on as ever.
  EXPECT_EQ(linesOf(r, "event", "question_answered", came).size(), 1u);
  EXPECT_EQ(r.value("GAMECHECKPOINT"), "2");
}

}  // namespace
}  // namespace quiz_test
