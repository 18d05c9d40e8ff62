#include "services/event_manager.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "core/platform.h"

namespace {

void send(const char* name) { core::analytics().customEvent(name); }

void sendData(const char* name, const std::string& data) {
  std::map<std::string, std::string> params{{"data", data}};
  core::analytics().customEvent(name, params);
}

}  // namespace

void eventManager::eventGameFinish(std::int32_t rank) { sendData("eventGameFinish", "rank: " + std::to_string(rank)); }

void eventManager::eventOpenGame(const std::string& version) { sendData("eventOpenGame", "version: " + version); }

void eventManager::eventStartGame() { send("eventStartGame"); }

void eventManager::eventWinGame() { send("eventWinGame"); }

void eventManager::eventRewardShow() { send("eventRewardShow"); }

void eventManager::eventRewardNotReady() { send("eventRewardNotReady"); }

void eventManager::eventRateShow() { send("eventRateShow"); }

void eventManager::eventRateYes() { send("eventRateYes"); }

void eventManager::eventRateNo() { send("eventRateNo"); }

void eventManager::eventQuestionAnswered(const QuestionAnswer& answer) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.2f", std::isfinite(answer.seconds) && answer.seconds > 0 ? answer.seconds : 0.0);
  std::map<std::string, std::string> params{
      {"player", std::to_string(answer.playerId)},  {"question", std::to_string(answer.question)},
      {"correct", answer.correct ? "true" : "false"}, {"hints", std::to_string(answer.hintsUsed)},
      {"seconds", seconds},                          {"shown_by", answer.shownBy}};
  // The publisher's id, which stays theirs when the pack's numbering does not match their sheet.
  if (!answer.playerRef.empty()) params["player_ref"] = answer.playerRef;
  core::analytics().customEvent("question_answered", params);
}
