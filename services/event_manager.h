#pragma once
// eventManager: the game's analytics events. Each operation sends one named custom event each
// time it is called; two of them carry a "data" parameter. Nothing is counted or logged here.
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

 private:
  eventManager() = default;

  static void eventStartGame();

  friend struct eventManagerTestAccess;
};
