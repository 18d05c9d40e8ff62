#pragma once
// eventManager: the game's analytics events. Each operation sends one named custom event each
// time it is called; two of them carry a "data" parameter. Nothing is counted or logged here.
//
// The ends the game may not live to tell of (a session, a question left on screen) are kept with
// the analytics service as they begin (core::Analytics::sendIfLost) and cancelled when the game
// tells of them itself: a killed game's end is sent at its next start, with "how": "killed".
#include <cstdint>
#include <string>

// One answered question, for the publisher's reading of play: who was hard, where runs end, how
// hints and continues are used.
struct QuestionAnswer {
  std::int32_t playerId = 0;  // the roster id of the player in the photo
  std::int32_t question = 0;  // the question number, rank + 1
  bool correct = false;
  std::int32_t hintsUsed = 0;      // hints paid for on this showing, 0 to 2
  double seconds = 0;              // from the question on screen to the tap, on the game's clock
  const char* shownBy = "start";   // how the question came on screen: start, next, continue, retry, again
  std::string playerRef = {};      // the publisher's own id of that player, "" when the pack has none
};

// A question on screen, for the event of a run left before its answer.
struct QuestionOnScreen {
  std::int32_t playerId = 0;  // the roster id of the player in the photo
  std::int32_t question = 0;  // the question number, rank + 1
  std::int32_t hintsUsed = 0;
  const char* shownBy = "start";
  std::string playerRef;  // the publisher's own id of that player, when the pack has one
};

class eventManager {
 public:
  // "eventGameFinish" with data "rank: <rank>".
  static void eventGameFinish(std::int32_t rank);
  // "eventOpenGame" with data "version: <version>".
  static void eventOpenGame(const std::string& version);
  static void eventWinGame();
  static void eventRewardShow();
  static void eventRewardNotReady();
  static void eventRateShow();
  static void eventRateYes();
  static void eventRateNo();
  // "question_answered" with player, question, correct ("true"/"false"), hints, seconds (two
  // decimals) and shown_by, all as text, and player_ref when the pack gives the player one. Sent
  // by the quiz controller at each answer tap.
  static void eventQuestionAnswered(const QuestionAnswer& answer);

  // "session_start", as the game starts; keeps "session_end" with how "killed" (and seconds, to
  // the last moment the session was heard of) for a session that never says it ended.
  static void eventSessionStart();
  // "session_end" with how "quit" and seconds (the session's length, two decimals), as the game
  // ends of its own accord.
  static void eventSessionEnd(double seconds);

  // A question came on screen (again, or its hints changed): keeps "run_left" with how "killed"
  // and the question's player, question, hints and shown_by.
  static void eventQuestionOnScreen(const QuestionOnScreen& q);
  // The question on screen was answered: nothing is kept for it any more.
  static void eventQuestionOffScreen();
  // "run_left": the run was left with the question unanswered on screen, `how` "home" (the
  // player went to the menu) or "closed" (the game was closed, or the screen went another way);
  // seconds since the question was on screen. No event is kept for it any more.
  static void eventRunLeft(const QuestionOnScreen& q, const char* how, double seconds);

  // The advertisements, by format ("interstitial", "rewarded") and, once one is shown, purpose:
  // a rewarded one's "hint" or "continue", an interstitial's "question" (after a right answer),
  // "menu" or "game_over". "ad_requested" as one is asked of the network; "ad_shown" as it
  // opens; "ad_completed" when a rewarded one's reward is earned; "ad_closed_early" when one was
  // closed before its reward (and none came after).
  static void eventAdRequested(const char* format);
  static void eventAdShown(const char* format, const char* purpose);
  static void eventAdCompleted(const char* format, const char* purpose);
  static void eventAdClosedEarly(const char* format, const char* purpose);

 private:
  eventManager() = default;

  static void eventStartGame();

  friend struct eventManagerTestAccess;
};
