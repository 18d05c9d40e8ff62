#include "quiz/game_engine.h"

#include <string>

#include "audio/sounds_engine.h"
#include "core/platform.h"
#include "core/trace.h"
#include "localization/service_texts.h"
#include "progress/utility_engine.h"
#include "screens/navigation_engine.h"
#include "services/ad_manager.h"
#include "services/event_manager.h"
#include "services/game_service_ids.h"
#include "services/leaderboard_manager.h"

void gameEngine::onCreate() { maxQuizCount = kRosterSize - 1; }

gameEngine::~gameEngine() {
  // A screen torn down with a test's backends already gone has nobody to tell.
  if (questionOpen_ && core::platform().analytics) leaveQuestion("closed");
}

// Kept with the analytics service as it stands (its hints so far), for a game killed before the
// answer; an answer, or a run left here of the game's own accord, lets go of it.
void gameEngine::questionOnScreen() {
  if (!questionOpen_) questionSince_ = core::clock().now();
  questionOpen_ = true;
  eventManager::eventQuestionOnScreen({shownPlayerId_, rank + 1, kHintsPerQuestion - countHint, shownBy_, shownPlayerRef_});
}

void gameEngine::leaveQuestion(const char* how) {
  questionOpen_ = false;
  eventManager::eventRunLeft({shownPlayerId_, rank + 1, kHintsPerQuestion - countHint, shownBy_, shownPlayerRef_}, how,
                             static_cast<double>(core::clock().now() - questionSince_) / 1e6);
}

void gameEngine::onStart() {
  adManager::RequestBanner(core::ads::Position::bottom);
  adManager::RequestInterstitial();
  adManager::RequestRewardedVideo();
  seenCloses_ = adManager::closes;  // a close left from an earlier visit is not this screen's
  rank = utilityEngine::getCheckPoint();
  // A checkpoint past the last question is stored when the last answer was right and the game
  // was left before the next control: it leads to the winner just as that control would have.
  if (rank > maxQuizCount) {
    rank = maxQuizCount;
    showWinner();
    return;  // no question behind it: the panel and the next button stay hidden as authored
  }
  if (rank < 0) rank = 0;
  noteShown("start");
  startSequence(quizAnimation());
}

// The reward poll: a rewarded advertisement that was both earned and closed pays for a hint or a
// continue, whichever asked for it. A reward that comes late (below) may find its question
// answered meanwhile, or the run continued another way: it pays only what can still be had, a
// hint while the question is open to answers, a continue while the game-over panel is up.
void gameEngine::onUpdate() {
  watchUnpaidClose();
  if (!adManager::isRewarded) return;
  if (!adManager::isClosed) return;
  const bool hint = adManager::isHint;
  adManager::isRewarded = false;
  adManager::isClosed = false;
  adManager::isHint = false;
  if (hint) {
    if (canAnswer && countHint >= 1) {
      countHint = countHint - 1;
      if (questionOpen_) questionOnScreen();
      startSequence(hintAnimation());
    }
  } else if (!panelGameOver || panelGameOver->activeSelf()) {
    revealFor_ = "continue";
    aContiune();
  }
  adManager::RequestRewardedVideo();
}

// A rewarded advertisement closed before its reward pays nothing. The player is told why, and the
// next one starts loading at once so that the next tap shows it. Some networks report the reward
// a moment after the close: the close counts as unpaid only when no reward came within
// kUnpaidCloseGrace (one that comes later still pays: adManager keeps the advertisement for it).
// Each close is told by its count, not by the flag: a flag read once a frame misses a close that
// follows an earlier one within a frame, and a check must judge only the close that started it.
void gameEngine::watchUnpaidClose() {
  if (adManager::closes == seenCloses_) return;
  seenCloses_ = adManager::closes;
  if (adManager::isClosed && !adManager::isRewarded) startSequence(unpaidCloseCheck(seenCloses_));
}

core::Sequence gameEngine::unpaidCloseCheck(int close) {
  co_await core::wait(kUnpaidCloseGrace);
  // Another advertisement shown or closed since, or the reward came: not this check's to judge.
  if (adManager::closes != close || !adManager::isClosed || adManager::isRewarded) co_return;
  eventManager::eventAdClosedEarly("rewarded", adManager::rewardedPurpose());
  localization::showServiceNotice("rewardlost");
  adManager::RequestRewardedVideo();
}

void gameEngine::setQuiz() {
  if (textQuizRank) textQuizRank->setText(std::to_string(rank + 1) + "/" + std::to_string(maxQuizCount + 1));
  utilityEngine* utility = utilityEngine::Instance();
  if (!utility || utility->playerShuffList.empty()) {
    // Only a scene set that skips the splash gets here; say so rather than crash.
    core::logInfo("SS! no question order to ask from: the splash scene holds the utilityEngine");
    return;
  }
  const footballPlayer& player = utility->getPlayer(rank);
  shownPlayerId_ = player.id;
  shownPlayerRef_ = player.ref;
  // A player without a picture leaves the photo blank; the question goes on. A photo not here yet
  // leaves it blank too, and the answers wait for it (photoCame).
  const std::string photo = std::to_string(player.id);
  waitsForPhoto = !photoReady(photo);
  if (imageQuiz) imageQuiz->setSprite(waitsForPhoto ? core::Sprite{} : core::resources().loadSprite(photo));
  currentPlayerName = player.name;
  const std::vector<const footballPlayer*> answers = utility->getAnswers(player);
  for (int i = 0; i < kAnswerCount; ++i) {
    if (i < static_cast<int>(buttonsTexts.size()) && buttonsTexts[i] && i < static_cast<int>(answers.size()))
      buttonsTexts[i]->setText(answers[i]->name);
    buttonLook(i, looks::button::normal);
    showButton(i, true);
  }
  frameLook(looks::frame::normal);
  countHint = kHintsPerQuestion;
  canAnswer = !waitsForPhoto;
  photoAskedAt_ = core::clock().now();
  showPhotoNotice(waitsForPhoto ? PhotoNotice::missing : PhotoNotice::none);
  shownAt_ = core::clock().now();
  questionOpen_ = false;  // a question shown again starts its time afresh
  questionOnScreen();
}

std::string gameEngine::photoName() const {
  utilityEngine* utility = utilityEngine::Instance();
  if (!utility || utility->playerShuffList.empty()) return {};
  return std::to_string(utility->getPlayer(rank).id);
}

bool gameEngine::photoReady(const std::string& photo) const {
  return core::resources().spriteReadiness(photo) == core::SpriteReadiness::ready;
}

void gameEngine::showPhotoNotice(PhotoNotice notice) {
  photoNotice_ = notice;
  if (photoNotice) photoNotice->setActive(notice != PhotoNotice::none);
  if (photoMissing) photoMissing->setActive(notice == PhotoNotice::missing);
  if (photoAsking) photoAsking->setActive(notice == PhotoNotice::asking);
}

// The photo is here: the question goes on as if it had come with its reveal. The time to answer
// counts from now.
void gameEngine::photoCame() {
  waitsForPhoto = false;
  if (imageQuiz) imageQuiz->setSprite(core::resources().loadSprite(std::to_string(shownPlayerId_)));
  showPhotoNotice(PhotoNotice::none);
  canAnswer = true;
  shownAt_ = core::clock().now();
  updateHint();
  focusFirstAnswer();
}

void gameEngine::actionRetryPhoto() {
  playClickSound();
  if (paused || !waitsForPhoto) return;
  core::resources().askAgain(std::to_string(shownPlayerId_));
  photoAskedAt_ = core::clock().now();
  showPhotoNotice(PhotoNotice::asking);
}

void gameEngine::focusFirstAnswer() {
  for (core::Button* b : buttons)
    if (b && b->owner().isShown()) {
      core::scenes().moveFocus(&b->owner());
      break;
    }
}

void gameEngine::updateHint() {
  if (canAnswer && countHint >= 1) {
    if (textHint) textHint->setText(std::to_string(countHint));
    if (buttonHint) buttonHint->setActive(true);
  } else {
    if (textHint) textHint->setText("");
    if (buttonHint) buttonHint->setActive(false);
  }
}

bool gameEngine::isCorrectAnswer() const {
  if (answeri < 0 || answeri >= static_cast<int>(buttonsTexts.size()) || !buttonsTexts[answeri]) return false;
  return buttonsTexts[answeri]->text() == currentPlayerName;
}

void gameEngine::actionAnswer(int i) {
  if (!canAnswer) return;
  answeri = i;
  canAnswer = false;
  questionOpen_ = false;
  // The label's text is the verdict, and it stays as it is until the reveal shows it.
  eventManager::eventQuestionAnswered({shownPlayerId_, rank + 1, isCorrectAnswer(), 2 - countHint,
                                       static_cast<double>(core::clock().now() - shownAt_) / 1e6, shownBy_,
                                       shownPlayerRef_});
  eventManager::eventQuestionOffScreen();
  startSequence(answerAnimation());
}

void gameEngine::actionHint() {
  playClickSound();
  if (!paused && canAnswer && countHint >= 1) {
    adManager::isHint = true;
    adManager::showReward();
  }
  updateHint();
}

void gameEngine::aHint() { startSequence(hintAnimation()); }

void gameEngine::reportScore() {
  if (utilityEngine::getScore() < rank + 1) {
    leaderboardManager::ReportScore(static_cast<std::int64_t>(rank + 1), gameServiceIds::leaderboard_leaderboard);
    utilityEngine::setScore(rank);
  }
  utilityEngine::setCheckPoint(rank + 1);
}

void gameEngine::prepareGameEnd() {
  if (panelGameOver) panelGameOver->setActive(true);
  if (GameScore) GameScore->setText(std::to_string(rank + 1));
  core::scenes().moveFocus(buttonContinue);  // a player on the keys goes on from here
  adManager::showEndGecis();
}

void gameEngine::actionGameNext() {
  playClickSound();
  rank = rank + 1;
  if (rank > maxQuizCount) {
    rank = maxQuizCount;
    showWinner();
  } else {
    noteShown("next");
    startSequence(quizAnimation());
  }
  if (!adManager::isLoadedInterstitial()) adManager::RequestInterstitial();
}

void gameEngine::showWinner() {
  if (panelWinner) panelWinner->setActive(true);
  utilityEngine::resetQQ();
  if (utilityEngine* utility = utilityEngine::Instance()) utility->LOAD_SYSTEM();
}

void gameEngine::actionGameCurrent() {
  playClickSound();
  noteShown(revealFor_ ? revealFor_ : "again");
  revealFor_ = nullptr;
  startSequence(quizAnimation());
}

void gameEngine::aContiune() {
  if (panelGameOver) panelGameOver->setActive(false);
  actionGameCurrent();
}

void gameEngine::actionContinue() {
  if (paused) return;
  // A hint asked for while no advertisement was loaded leaves isHint set; this reward is the
  // continue's, and must not be spent on a hint hidden under the game-over panel.
  adManager::isHint = false;
  adManager::showReward();
}

void gameEngine::actionPlayAgain() {
  if (paused) return;
  revealFor_ = "retry";
  aContiune();
}

void gameEngine::actionHome() {
  if (paused) return;
  if (questionOpen_) leaveQuestion("home");
  showLoadingPanel();
  navigationEngine::actionGoHome();
}

void gameEngine::actionHomeGameOver() { actionHome(); }

void gameEngine::actionRate() {
  if (!paused) navigationEngine::actionRate(false);
}

void gameEngine::setCPoint() { utilityEngine::setCheckPoint((rank / 10) * 10); }

void gameEngine::showLoadingPanel() {
  playClickSound();
  paused = true;
  if (panelLoading) panelLoading->setActive(true);
}

void gameEngine::hideLoadingPanel() {
  paused = false;
  if (panelLoading) panelLoading->setActive(false);
}

void gameEngine::buttonLook(int b, int k) {
  if (b < 0 || b >= static_cast<int>(buttons.size()) || !buttons[b] || k >= static_cast<int>(spriteButtons.size())) return;
  if (core::Image* image = buttons[b]->image()) image->setSprite(spriteButtons[k]);
}

void gameEngine::frameLook(int k) {
  if (imageQuizFrame && k < static_cast<int>(spriteQuizFrame.size())) imageQuizFrame->setSprite(spriteQuizFrame[k]);
}

bool gameEngine::buttonShown(int b) const {
  return b >= 0 && b < static_cast<int>(buttons.size()) && buttons[b] && buttons[b]->owner().isShown();
}

void gameEngine::showButton(int b, bool shown) {
  if (b >= 0 && b < static_cast<int>(buttons.size()) && buttons[b]) buttons[b]->owner().setActive(shown);
}

void gameEngine::playClickSound() { soundsEngine::Play(Sound::menu); }
void gameEngine::playQuizSound() { soundsEngine::Play(Sound::card); }
void gameEngine::playCorrectSound() { soundsEngine::Play(Sound::correctAnswer); }
void gameEngine::playWrongSound() { soundsEngine::Play(Sound::wrongAnswer); }
void gameEngine::playHintSound() { soundsEngine::Play(Sound::hint); }
void gameEngine::playCoinSound() { soundsEngine::Play(Sound::coin); }

core::ClassInfo gameEngine::describe() {
  return core::describe<gameEngine>("gameEngine")
      .field("panelGame", &gameEngine::panelGame)
      .field("panelGameOver", &gameEngine::panelGameOver)
      .field("panelWinner", &gameEngine::panelWinner)
      .field("panelLoading", &gameEngine::panelLoading)
      .field("quizPanel", &gameEngine::quizPanel)
      .field("buttonNext", &gameEngine::buttonNext)
      .widget("textQuizRank", &gameEngine::textQuizRank)
      .widget("imageQuiz", &gameEngine::imageQuiz)
      .widget("imageQuizFrame", &gameEngine::imageQuizFrame)
      .field("spriteQuizFrame", &gameEngine::spriteQuizFrame)
      .widgets("buttons", &gameEngine::buttons)
      .widgets("buttonsTexts", &gameEngine::buttonsTexts)
      .field("spriteButtons", &gameEngine::spriteButtons)
      .widget("GameScore", &gameEngine::GameScore)
      .field("goNHS", &gameEngine::goNHS)
      .field("buttonContinue", &gameEngine::buttonContinue)
      .field("buttonHint", &gameEngine::buttonHint)
      .widget("textHint", &gameEngine::textHint)
      .field("photoNotice", &gameEngine::photoNotice)
      .field("photoMissing", &gameEngine::photoMissing)
      .field("photoAsking", &gameEngine::photoAsking)
      .field("buttonPhotoRetry", &gameEngine::buttonPhotoRetry)
      .state("countHint", &gameEngine::countHint)
      .state("paused", &gameEngine::paused)
      .state("canAnswer", &gameEngine::canAnswer)
      .state("rank", &gameEngine::rank)
      .state("maxQuizCount", &gameEngine::maxQuizCount)
      .state("currentPlayerName", &gameEngine::currentPlayerName)
      .state("answeri", &gameEngine::answeri)
      .state("waitsForPhoto", &gameEngine::waitsForPhoto)
      .op("actionAnswer", &gameEngine::actionAnswer)
      .op("actionHint", &gameEngine::actionHint)
      .op("actionGameNext", &gameEngine::actionGameNext)
      .op("actionGameCurrent", &gameEngine::actionGameCurrent)
      .op("actionContinue", &gameEngine::actionContinue)
      .op("actionPlayAgain", &gameEngine::actionPlayAgain)
      .op("aContiune", &gameEngine::aContiune)
      .op("aHint", &gameEngine::aHint)
      .op("actionHome", &gameEngine::actionHome)
      .op("actionHomeGameOver", &gameEngine::actionHomeGameOver)
      .op("actionRate", &gameEngine::actionRate)
      .op("actionRetryPhoto", &gameEngine::actionRetryPhoto)
      .op("setCPoint", &gameEngine::setCPoint)
      .op("hideLoadingPanel", &gameEngine::hideLoadingPanel);
}
