#pragma once
// eventManager: the game's analytics events. Each operation sends one named custom event each
// time it is called; two of them carry a "data" parameter. Nothing is counted or logged here.
#include <cstdint>
#include <string>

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

 private:
  eventManager() = default;

  static void eventStartGame();

  friend struct eventManagerTestAccess;
};
