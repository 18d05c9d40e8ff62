#include "localization/service_texts.h"

#include <map>

#include "core/object.h"
#include "core/platform.h"
#include "core/trace.h"
#include "localization/catalogues.h"
#include "localization/failure_description.h"
#include "localization/language_manager.h"

namespace localization {
namespace {

struct Row {
  const char* key;
  const char* en;
};

// Each key's English words; the other languages' are in their catalogues (po/).
constexpr Row kTexts[] = {
    // The rewarded and full-screen advertisements.
    {PQ_TEXT("ad", "AD")},
    {PQ_TEXT("watchad", "\u25B6 AD")},
    {PQ_TEXT("rewardearned", "Reward earned")},
    {PQ_TEXT("rewardwatch", "Watch to the end to earn the reward")},
    // The house banner at the foot of the screens: its caption, one line above the names of the
    // studio's other games (which stay as they are), and the label of its button.
    {PQ_TEXT("bannermore", "More games from our studio")},
    {PQ_TEXT("bannerplay", "PLAY")},
    // Notices over the game screen.
    {PQ_TEXT("rewardlost", "No reward: the reward needs the whole advertisement.\nTap again to watch the next one.")},
    {PQ_TEXT("rewardloading", "The advertisement is still loading.\nTry again in a moment.")},
    // The leaderboard and achievements display.
    {PQ_TEXT("lbtitle", "LEADERBOARD")},
    {PQ_TEXT("lbsignedout", "Not signed in: results are not kept")},
    {PQ_TEXT("lbbest", "BEST SCORE")},
    {PQ_TEXT("lbnoscore", "No score yet")},
    {PQ_TEXT("lbachievements", "ACHIEVEMENTS")},
    {PQ_TEXT("lbunlocked", "unlocked")},
    {PQ_TEXT("lbclose", "CLOSE")},
    // The world's leaderboard, with a services server.
    {PQ_TEXT("lbworldtop", "WORLD TOP 10")},
    {PQ_TEXT("lbaround", "AROUND YOU")},
    {PQ_TEXT("lbworldrank", "WORLD RANK")},
    {PQ_TEXT("lbyou", "YOU")},
    {PQ_TEXT("lbnorank", "No world rank yet")},
    {PQ_TEXT("lbloading", "Reaching the world leaderboard...")},
    {PQ_TEXT("lboffline", "Offline: showing your best on this device")},
};

const std::map<std::string, std::string, std::less<>>& english() {
  static const auto table = [] {
    std::map<std::string, std::string, std::less<>> t;
    for (const Row& row : kTexts) t.emplace(row.key, row.en);
    return t;
  }();
  return table;
}

}  // namespace

std::string serviceText(const std::string& key) {
  const auto it = english().find(key);
  if (it == english().end()) throw KeyNotFound();
  return translate(chosenLanguage(), key, it->second);
}

std::string playersText(std::uint64_t players) {
  // %1: how many players the world's leaderboard holds.
  return withNumber(translatePlural(chosenLanguage(), PQ_PLURAL("lbofplayers", "of %1 player", "of %1 players"), players),
                    players);
}

std::string achievementName(std::int32_t number) {
  // %1: the question's number.
  return withNumber(translate(chosenLanguage(), PQ_TEXT("achievement", "Question %1 reached")),
                    static_cast<std::uint64_t>(number));
}

void showServiceNotice(const std::string& key) {
  // Checked before the lookup, so without a device even an unknown key raises no KeyNotFound.
  if (!core::platform().device) return;
  core::device().showNotice(serviceText(key), kServiceNoticeSeconds);
}

}  // namespace localization

serviceScreenLang::~serviceScreenLang() { localization::forgetForRefresh(this); }

void serviceScreenLang::onCreate() {
  write();
  localization::keepForRefresh(this, [this] { write(); });
}

// Failures are caught here, so onCreate still registers the binder after a failed first write and
// a later language change tries again.
void serviceScreenLang::write() {
  try {
    core::Text* text = gameObject().text();
    if (!text) throw std::runtime_error("the object has no text element");
    text->setText(localization::serviceText(value));
  } catch (...) {
    core::logInfo("LL! lang: " + value + " ex: " + localization::describeCurrentFailure());
  }
}

core::ClassInfo serviceScreenLang::describe() {
  return core::describe<serviceScreenLang>("serviceScreenLang").field("value", &serviceScreenLang::value);
}
