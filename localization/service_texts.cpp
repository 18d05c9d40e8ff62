#include "localization/service_texts.h"

#include <map>

#include "core/object.h"
#include "core/platform.h"
#include "core/trace.h"
#include "core/types.h"
#include "localization/failure_description.h"
#include "localization/language_manager.h"

namespace localization {
namespace {

struct Row {
  const char* key;
  const char* en;
  const char* tr;
};

// The Turkish words in plain ASCII letters, like the rest of the game's Turkish texts.
constexpr Row kTexts[] = {
    // The rewarded and full-screen advertisements.
    {"ad", "AD", "REKLAM"},
    {"watchad", "\u25B6 AD", "\u25B6 REKLAM"},
    {"rewardearned", "Reward earned", "Odul kazanildi"},
    {"rewardwatch", "Watch to the end to earn the reward", "Odul icin reklami sonuna kadar izleyin"},
    // Notices over the game screen.
    {"rewardlost", "No reward: the reward needs the whole advertisement.\nTap again to watch the next one.",
     "Odul yok: odul icin reklamin tamami izlenmeli.\nSonrakini izlemek icin tekrar dokunun."},
    {"rewardloading", "The advertisement is still loading.\nTry again in a moment.",
     "Reklam henuz yukleniyor.\nBiraz sonra tekrar deneyin."},
    // The leaderboard and achievements display.
    {"lbtitle", "LEADERBOARD", "SKOR TABLOSU"},
    {"lbsignedout", "Not signed in: results are not kept", "Giris yapilmadi: sonuclar kaydedilmiyor"},
    {"lbbest", "BEST SCORE", "EN IYI SKOR"},
    {"lbnoscore", "No score yet", "Henuz skor yok"},
    {"lbachievements", "ACHIEVEMENTS", "BASARIMLAR"},
    {"lbunlocked", "unlocked", "acildi"},
    {"lbclose", "CLOSE", "KAPAT"},
    // The world's leaderboard, with a services server (%1: how many players).
    {"lbworldtop", "WORLD TOP 10", "DUNYA ILK 10"},
    {"lbaround", "AROUND YOU", "SENIN CEVREN"},
    {"lbworldrank", "WORLD RANK", "DUNYA SIRASI"},
    {"lbofplayers", "of %1 players", "%1 oyuncu icinde"},
    {"lbyou", "YOU", "SEN"},
    {"lbnorank", "No world rank yet", "Henuz dunya sirasi yok"},
    {"lbloading", "Reaching the world leaderboard...", "Dunya skor tablosuna ulasiliyor..."},
    {"lboffline", "Offline: showing your best on this device", "Cevrimdisi: bu cihazdaki en iyi skorun gosteriliyor"},
};

struct Tables {
  std::map<std::string, std::string> en, tr;
  Tables() {
    for (const Row& row : kTexts) {
      en.emplace(row.key, row.en);
      tr.emplace(row.key, row.tr);
    }
  }
};

bool turkish() { return turkishChosen(); }

}  // namespace

const std::string& serviceText(const std::string& key) {
  static const Tables tables;
  const auto& table = turkish() ? tables.tr : tables.en;
  auto it = table.find(key);
  if (it == table.end()) throw KeyNotFound();
  return it->second;
}

std::string achievementName(std::int32_t number) {
  const std::string n = std::to_string(number);
  return turkish() ? n + ". soruya ulasildi" : "Question " + n + " reached";
}

void showServiceNotice(const std::string& key) {
  if (!core::platform().device) return;
  core::device().showNotice(serviceText(key), kServiceNoticeSeconds);
}

}  // namespace localization

serviceScreenLang::~serviceScreenLang() { localization::forgetForRefresh(this); }

void serviceScreenLang::onCreate() {
  write();
  localization::keepForRefresh(this, [this] { write(); });
}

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
