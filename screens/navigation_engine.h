#pragma once
// Scene changes on the user's behalf and the two store links.
#include <string>

class navigationEngine {
 public:
  navigationEngine() = default;

  static void actionGoHome();
  static void actionStartNewGame();
  static void actionPlayAgain();
  static void actionRate(bool direct);
  static void actionMoreGames();

  static std::string rateLink();
  static std::string moreGamesLink();
};
