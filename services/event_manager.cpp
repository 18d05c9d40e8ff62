/*
 * Turns game moments into named analytics events, with every parameter sent as text. Most calls
 * build their parameters and pass them straight to core::analytics(), keeping no state here.
 * Sessions and on-screen questions work in pairs: the start leaves a "killed" ending with the
 * service under a key, and the matching end cancels that key. A start whose end is never called
 * therefore still gets reported.
 */
#include "services/event_manager.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "core/platform.h"

namespace {

void send(const char* name) { core::analytics().customEvent(name); }

// NaN, infinities, zero and negatives all become "0.00", so a bad clock reading never reaches the
// reports as "nan" or "-1.00"; 3.14159 gives "3.14".
std::string twoDecimals(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", std::isfinite(seconds) && seconds > 0 ? seconds : 0.0);
  return text;
}

// Shared by the kept and the directly sent "run_left", so both carry the same fields and differ in
// `how`. `how` and q.shownBy must not be null, as they become strings.
core::EventParams questionParams(const QuestionOnScreen& q, const char* how) {
  core::EventParams params{{"player", std::to_string(q.playerId)}, {"question", std::to_string(q.question)},
                           {"hints", std::to_string(q.hintsUsed)}, {"shown_by", q.shownBy}, {"how", how}};
  if (!q.playerRef.empty()) params["player_ref"] = q.playerRef;
  return params;
}

void sendAd(const char* name, const char* format, const char* purpose) {
  core::EventParams params{{"format", format}};
  // The null test has to come before the dereference: eventAdRequested passes nullptr. A null or
  // empty purpose leaves the parameter out.
  if (purpose && *purpose) params["purpose"] = purpose;
  core::analytics().customEvent(name, params);
}

// Two distinct keys, so that ending a question leaves the session's kept ending in place.
constexpr const char* kSessionKey = "session";
constexpr const char* kQuestionKey = "question";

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
  const std::string seconds = twoDecimals(answer.seconds);
  std::map<std::string, std::string> params{
      {"player", std::to_string(answer.playerId)},  {"question", std::to_string(answer.question)},
      {"correct", answer.correct ? "true" : "false"}, {"hints", std::to_string(answer.hintsUsed)},
      {"seconds", seconds},                          {"shown_by", answer.shownBy}};
  // The publisher's id, which stays theirs when the pack's numbering does not match their sheet.
  if (!answer.playerRef.empty()) params["player_ref"] = answer.playerRef;
  core::analytics().customEvent("question_answered", params);
}

void eventManager::eventSessionStart() {
  core::analytics().customEvent("session_start", {});
  core::analytics().sendIfLost(kSessionKey, "session_end", {{"how", "killed"}}, "seconds");
}

void eventManager::eventSessionEnd(double seconds) {
  // The real ending is handed over before the kept one is dropped; eventRunLeft keeps the same
  // order.
  core::analytics().customEvent("session_end", {{"how", "quit"}, {"seconds", twoDecimals(seconds)}});
  core::analytics().cancelIfLost(kSessionKey);
}

void eventManager::eventQuestionOnScreen(const QuestionOnScreen& q) {
  // The values are copied into text now, so a later change in hintsUsed shows only after another
  // call.
  core::analytics().sendIfLost(kQuestionKey, "run_left", questionParams(q, "killed"));
}

void eventManager::eventQuestionOffScreen() { core::analytics().cancelIfLost(kQuestionKey); }

void eventManager::eventRunLeft(const QuestionOnScreen& q, const char* how, double seconds) {
  core::EventParams params = questionParams(q, how);
  // Added here and not in questionParams, because the time on screen is known only once the run is
  // left.
  params["seconds"] = twoDecimals(seconds);
  core::analytics().customEvent("run_left", params);
  core::analytics().cancelIfLost(kQuestionKey);
}

void eventManager::eventAdRequested(const char* format) { sendAd("ad_requested", format, nullptr); }

void eventManager::eventAdShown(const char* format, const char* purpose) { sendAd("ad_shown", format, purpose); }

void eventManager::eventAdCompleted(const char* format, const char* purpose) { sendAd("ad_completed", format, purpose); }

void eventManager::eventAdClosedEarly(const char* format, const char* purpose) {
  sendAd("ad_closed_early", format, purpose);
}
