#pragma once
// The words of the screens that the ad network and the game services draw over the game (the
// "AD" label, the reward messages, the leaderboard and achievements display), and the notices
// about rewarded advertisements, in the player's language. Like languageManager, every lookup
// reads the language chosen now (chosenLanguage(): the player's setting, else the system's). The
// texts are kept apart from languageManager's table, which holds the menus' words.
#include <cstdint>
#include <string>

#include "core/component.h"
#include "core/reflect.h"

namespace localization {

// The text of `key` ("ad", "rewardearned", "lbtitle", ...; the table is in service_texts.cpp).
// Throws KeyNotFound (language_manager.h) for a key the table lacks.
std::string serviceText(const std::string& key);

// "of 1 player", "of 120 players": under the world rank, in the plural form of the language.
std::string playersText(std::uint64_t players);

// The display name of the achievement of question number `number`: "Question 10 reached".
std::string achievementName(std::int32_t number);

// Shows serviceText(key) as a notice over the screen for kServiceNoticeSeconds; nothing when the
// platform has no device (some tests).
inline constexpr double kServiceNoticeSeconds = 4.0;
void showServiceNotice(const std::string& key);

}  // namespace localization

// A binder like goScreenLang for the words about advertisements that a screen shows itself (the
// "AD" under the game over's Continue): writes serviceText(value) into its own object's text when
// created, and again when the player changes the language; a failure logs one
// "LL! lang: <key> ex: <failure>" line and leaves the scene's text.
class serviceScreenLang : public core::Component {
 public:
  std::string value;

  ~serviceScreenLang() override;
  void onCreate() override;
  static core::ClassInfo describe();

 private:
  void write();
};
