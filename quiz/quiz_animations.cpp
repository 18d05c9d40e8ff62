// The game screen's rhythm: the question reveal, the answer reveal and the hint, each a timed
// sequence that reads in the order it plays, and the two pickers of the hint.
//
// Calm motion (the player's reduced-motion setting, read as a sequence starts) changes looks
// only, never a moment: every wait, sound, verdict and save comes when it always does. The
// answer reveal then holds the tapped button in the highlight look instead of alternating it
// between right and wrong ten times a second, and the hint plays its sounds without lighting
// the buttons it draws; the removed answer still lights once before it goes.
#include "core/platform.h"
#include "progress/player_settings.h"
#include "quiz/game_engine.h"
#include "services/achievement_manager.h"
#include "services/ad_manager.h"

namespace {

constexpr int kFlashes = 6;
// From this rank on (question 51), a correct answer may be followed by an interstitial.
constexpr int kFirstInterstitialRank = 50;

}  // namespace

core::Sequence gameEngine::quizAnimation() {
  if (buttonNext) buttonNext->setActive(false);
  if (quizPanel) quizPanel->setActive(false);
  waitsForPhoto = false;  // a reveal before this one that still waits for its photo stops waiting
  co_await core::wait(0.6);
  playQuizSound();
  co_await core::wait(0.4);
  // A photo fetched ahead is here, and the question shows at once. One still on its way holds the
  // question back for a moment; after that the question shows without it, the card saying so.
  const std::string photo = photoName();
  const core::Micros revealAt = core::clock().now();
  while (!photo.empty() && core::resources().spriteReadiness(photo) == core::SpriteReadiness::pending &&
         core::clock().now() - revealAt < core::secondsToMicros(kPhotoPatience))
    co_await core::wait(kPhotoLook);
  if (quizPanel) quizPanel->setActive(true);
  setQuiz();
  updateHint();
  // A player on the keys answers next (the ring goes to the first answer), or asks again.
  if (waitsForPhoto) core::scenes().moveFocus(buttonPhotoRetry);
  else focusFirstAnswer();
  // The answers wait for the photo. After a retry the card says it is asking, until the photo
  // comes or the ask, too, has had its moment.
  while (waitsForPhoto) {
    co_await core::wait(kPhotoLook);
    if (!waitsForPhoto) break;  // another reveal took over
    const core::SpriteReadiness now = core::resources().spriteReadiness(photo);
    if (now == core::SpriteReadiness::ready) {
      photoCame();
      break;
    }
    if (photoNotice_ == PhotoNotice::asking &&
        (now == core::SpriteReadiness::failed ||
         core::clock().now() - photoAskedAt_ >= core::secondsToMicros(kPhotoPatience))) {
      showPhotoNotice(PhotoNotice::missing);
      core::scenes().moveFocus(buttonPhotoRetry);
    }
  }
}

core::Sequence gameEngine::answerAnimation() {
  updateHint();  // answering has stopped: the hint button goes
  const bool calm = progress::reducedMotion();
  int i = 0;
  buttonLook(answeri, calm ? looks::button::highlight : looks::button::correct);
  for (;;) {
    co_await core::wait(0.1);
    if (!calm) buttonLook(answeri, looks::button::wrong);
    co_await core::wait(0.1);
    i = i + 1;
    if (i >= kFlashes) break;
    if (!calm) buttonLook(answeri, looks::button::correct);
  }
  if (isCorrectAnswer()) {
    buttonLook(answeri, looks::button::correct);
    frameLook(looks::frame::correct);
    playCorrectSound();
    co_await core::wait(0.1);
    achievementManager::ReportAchievement(rank + 1);
    co_await core::wait(0.1);
    reportScore();
    if (buttonNext) buttonNext->setActive(true);
    core::scenes().moveFocus(buttonNext);
    if (rank >= kFirstInterstitialRank) adManager::showInGameGecis();
  } else {
    buttonLook(answeri, looks::button::wrong);
    frameLook(looks::frame::wrong);
    showRightAnswer();
    playWrongSound();
    co_await core::wait(1.5);
    prepareGameEnd();
  }
}

core::Sequence gameEngine::hintAnimation() {
  const bool calm = progress::reducedMotion();
  canAnswer = false;
  frameLook(looks::frame::hint);
  int old = -1;
  int tempRnd = -1;
  // A flash lights one of the first three buttons, never the one lit last. With no such button
  // shown (only a scene control can start a hint there) the flash is skipped.
  auto flash = [&] {
    tempRnd = getRandomActiveButton(old);
    if (tempRnd < 0) return;
    old = tempRnd;
    if (!calm) buttonLook(tempRnd, looks::button::highlight);
    playHintSound();
  };
  int i = 0;
  flash();
  for (;;) {
    co_await core::wait(0.15);
    if (tempRnd >= 0 && !calm) buttonLook(tempRnd, looks::button::normal);
    co_await core::wait(0.1);
    i = i + 1;
    if (i >= kFlashes) break;
    flash();
  }
  const int hintAnswerIndex = getRandomHintAnswer();
  if (hintAnswerIndex >= 0) {
    buttonLook(hintAnswerIndex, looks::button::highlight);
    playHintSound();
  }
  co_await core::wait(0.15);
  if (hintAnswerIndex >= 0) {
    playCoinSound();
    showButton(hintAnswerIndex, false);
  }
  co_await core::wait(0.1);
  frameLook(looks::frame::normal);
  canAnswer = true;
  updateHint();
}

// After a wrong answer the player learns the name: every shown button that bears it takes the
// right look, with its mark, as the verdict comes.
void gameEngine::showRightAnswer() {
  for (int b = 0; b < static_cast<int>(buttonsTexts.size()) && b < kAnswerCount; ++b)
    if (b != answeri && buttonShown(b) && buttonsTexts[b] && buttonsTexts[b]->text() == currentPlayerName)
      buttonLook(b, looks::button::correct);
}

// The pickers draw until they find a button, as the game's rhythm expects; they give -1 only
// when no button can ever qualify, so a hint never draws without end.
int gameEngine::getRandomActiveButton(int old) {
  bool any = false;
  for (int b = 0; b < kFlashableButtons; ++b) any = any || (b != old && buttonShown(b));
  if (!any) return -1;
  for (;;) {
    const int b = core::random().range(0, kFlashableButtons);
    if (b != old && buttonShown(b)) return b;
  }
}

int gameEngine::getRandomHintAnswer() {
  auto removable = [&](int a) {
    return buttonShown(a) && a < static_cast<int>(buttonsTexts.size()) && buttonsTexts[a] &&
           buttonsTexts[a]->text() != currentPlayerName;
  };
  bool any = false;
  for (int a = 0; a < kAnswerCount; ++a) any = any || removable(a);
  if (!any) return -1;
  for (;;) {
    const int a = core::random().range(0, kAnswerCount);
    if (removable(a)) return a;
  }
}
