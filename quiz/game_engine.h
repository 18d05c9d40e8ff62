#pragma once
// gameEngine: the controller of the game screen. It puts a question on screen, judges the
// answer, pays for hints and continues through rewarded advertisements, saves the progress and
// best score after each correct answer, and leads to the game-over panel, the next question or
// the winner panel.
//
// Its three timed sequences (question reveal, answer reveal, hint) and the two button pickers of
// the hint live in quiz_animations.cpp; everything else in game_engine.cpp.
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/component.h"
#include "core/object.h"
#include "core/reflect.h"
#include "core/types.h"

class gameEngine : public core::Component {
 public:
  // A question still on screen as the screen goes (the game closed) is a run left there.
  ~gameEngine() override;

  // Scene references.
  core::Object* panelGame = nullptr;       // read by no operation: the scene's own
  core::Object* panelGameOver = nullptr;
  core::Object* panelWinner = nullptr;
  core::Object* panelLoading = nullptr;
  core::Object* quizPanel = nullptr;
  core::Object* buttonNext = nullptr;
  core::Text* textQuizRank = nullptr;
  core::Image* imageQuiz = nullptr;
  core::Image* imageQuizFrame = nullptr;
  std::vector<core::Sprite> spriteQuizFrame;  // 0 normal, 1 wrong, 2 correct, 3 hint
  std::vector<core::Button*> buttons;         // the four answers, 0 to 3
  std::vector<core::Text*> buttonsTexts;      // their labels, same order
  std::vector<core::Sprite> spriteButtons;    // 0 normal, 1 wrong, 2 correct, 3 highlight
  core::Text* GameScore = nullptr;            // the lost question's number on game over
  core::Object* goNHS = nullptr;              // read by no operation: the scene's own
  core::Object* buttonContinue = nullptr;     // read by no operation: the scene's own
  core::Object* buttonHint = nullptr;
  core::Text* textHint = nullptr;
  // The photo card while its photo has not come: the notice over the card (and over the answers,
  // which wait), what it says before a retry (with the retry button) and after one.
  core::Object* photoNotice = nullptr;
  core::Object* photoMissing = nullptr;
  core::Object* photoAsking = nullptr;
  core::Object* buttonPhotoRetry = nullptr;

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;
  // The reward poll reacts only to the reward flags, which the advertisement's handlers set in
  // work posted to the main queue; a post wakes the window, and the frame it wakes for drains
  // the queue before it polls. So an idle game screen needs no frames of its own.
  bool usesEveryFrame() const override { return false; }

  // Controls.
  void actionAnswer(int i);
  void actionHint();
  void actionGameNext();
  void actionGameCurrent();
  void actionContinue();
  void actionPlayAgain();
  void aContiune();
  void aHint();
  void actionHome();
  void actionHomeGameOver();
  void actionRate();
  // The photo card's retry: asks again for the photo that has not come.
  void actionRetryPhoto();

  // The right answer of the question on screen (the driver's `answer right` reads it).
  const std::string& rightName() const { return currentPlayerName; }

  static core::ClassInfo describe();

 private:
  friend struct gameEngineTestAccess;

  // Controls no flow uses; a scene may bind them.
  void setCPoint();
  void hideLoadingPanel();

  void setQuiz();
  void updateHint();
  bool isCorrectAnswer() const;
  void reportScore();
  void prepareGameEnd();
  void showRightAnswer();
  void showLoadingPanel();
  // Past the last question: the winner panel over it and a fresh question order.
  void showWinner();

  // Looks: entry k of a sprite set on an answer button or on the frame (nothing when the scene
  // gave fewer sprites or buttons).
  void buttonLook(int b, int k);
  void frameLook(int k);
  bool buttonShown(int b) const;
  void showButton(int b, bool shown);

  // The question's photo. A photo fetched from afar may not be here when its question is
  // revealed: the reveal holds the question back for kPhotoPatience, then shows it with the card
  // saying the photo has not come and the answers waiting (no answer, no hint) until it is shown.
  // The wait costs the player nothing: nothing is stored, no timer runs.
  static constexpr double kPhotoPatience = 3.0;
  static constexpr double kPhotoLook = 0.1;  // how often the wait looks whether it came
  enum class PhotoNotice { none, missing, asking };
  std::string photoName() const;  // the sprite of the photo of the question at rank; "" with no order
  bool photoReady(const std::string& photo) const;
  void showPhotoNotice(PhotoNotice notice);
  void photoCame();
  void focusFirstAnswer();
  bool waitsForPhoto = false;  // the question is on screen, its photo not yet
  PhotoNotice photoNotice_ = PhotoNotice::none;
  core::Micros photoAskedAt_ = 0;

  // Sound shortcuts.
  void playClickSound();
  void playQuizSound();
  void playCorrectSound();
  void playWrongSound();
  void playHintSound();
  void playCoinSound();

  // quiz_animations.cpp
  core::Sequence quizAnimation();
  core::Sequence answerAnimation();
  core::Sequence hintAnimation();
  int getRandomActiveButton(int old);
  int getRandomHintAnswer();

  // How the question on screen came there, for its answer's analytics event. A caller that
  // reveals the question again for a reason of its own sets `revealFor_` before it calls
  // actionGameCurrent; a scene control that calls it directly shows the question "again".
  void noteShown(const char* by) { shownBy_ = by; }
  const char* revealFor_ = nullptr;
  const char* shownBy_ = "start";
  int shownPlayerId_ = 0;
  std::string shownPlayerRef_;  // the publisher's id of that player, for the answer's event
  core::Micros shownAt_ = 0;  // when answering was enabled

  // The question on screen, unanswered, for the analytics of a run left there: from the moment
  // it is shown (photo or not) to its answer.
  bool questionOpen_ = false;
  core::Micros questionSince_ = 0;
  void questionOnScreen();
  void leaveQuestion(const char* how);

  int countHint = 0;
  bool paused = false;
  bool canAnswer = false;
  int rank = 0;
  int maxQuizCount = 0;
  std::string currentPlayerName;
  int answeri = 0;

  // A rewarded advertisement closed before its reward (see watchUnpaidClose).
  static constexpr double kUnpaidCloseGrace = 0.5;
  void watchUnpaidClose();
  core::Sequence unpaidCloseCheck(int close);
  int seenCloses_ = 0;  // adManager::closes when last looked at
};
