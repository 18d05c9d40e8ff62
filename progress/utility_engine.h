#pragma once
// utilityEngine: the persistent singleton that owns the roster and the question order, and the
// static accessors of the values the game keeps in the progress store.
//
// The roster (playerList) is read from <content dir>/roster.tsv when the component is created.
// The question order is a permutation of roster positions shuffled within three bands (0..299,
// 300..599, 600..999), stored under GAMEQQ_999 as positions joined by "-", and rebuilt into
// playerShuffList at every creation; playerShuffList[rank] is the player of question rank + 1.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/component.h"
#include "core/reflect.h"
#include "core/types.h"

namespace progress {

// The progress store's keys.
namespace keys {
inline constexpr const char* checkpoint = "GAMECHECKPOINT";  // int, 0: the rank the game scene opens at
inline constexpr const char* score = "GAMESCORE";            // int, 0: rank of the best correct answer
inline constexpr const char* order = "GAMEQQ_999";           // text, "": the question order
inline constexpr const char* openCount = "GAMEOPENCOUNT";    // int, 0: launches and rate prompts
inline constexpr const char* sound = "Sound";                // int, 1: 1 sound on, 0 muted
inline constexpr const char* rateUs = "RATEUS";              // int, 0: 1 once the rate prompt was accepted
inline constexpr const char* gameCenter = "GAMECENTER1";     // int, 0: 1 after a failed sign-in
}  // namespace keys

// How setShowedRate sends its analytics event "eventRateShow". Until one is set (or after an
// empty function is set) the event goes straight to core::analytics(), when a backend is set.
void setRateShowEventSender(std::function<void()> sender);

}  // namespace progress

class utilityEngine : public core::Component {
 public:
  // The registered instance; null until the first component is created.
  static utilityEngine* instance;
  static utilityEngine* Instance() { return instance; }

  // The roster: the entry at position p has id p + 1. Filled once; entries never move.
  std::deque<footballPlayer> playerList;
  // The question order: the roster's own entries, one per question number.
  std::vector<footballPlayer*> playerShuffList;

  utilityEngine() = default;
  ~utilityEngine() override;

  // Registers the first instance (a later one destroys its own object), builds the roster and
  // loads or makes the question order.
  void onCreate() override;

  // Reads the stored order (making and storing one when there is none) and rebuilds
  // playerShuffList from it. A stored order that does not name each of the 1000 roster positions
  // exactly once is replaced by a new one, with a log line.
  void LOAD_SYSTEM();

  // The player asked as question rank + 1. A rank outside the list is clamped into it (logged).
  const footballPlayer& getPlayer(int rank) const;

  // Three other players drawn evenly from the whole order and `player` itself, in random order.
  std::vector<const footballPlayer*> getAnswers(const footballPlayer& player) const;

  // The stored order text as positions: split at every "-", each piece read as a 32-bit decimal
  // integer (surrounding blanks and a "+" allowed), anything else 0. "7" gives {7}, "3--4-"
  // gives {3, 0, 4, 0}. No check against the roster.
  static std::vector<std::int32_t> parseOrder(std::string_view text);

  // Progress.
  static int getCheckPoint();
  static void setCheckPoint(int point);
  static int getScore();
  static void setScore(int score);
  static std::string getQQ();
  static void setQQ(const std::string& qq);
  // Clears the stored order, then sets the checkpoint to 0.
  static void resetQQ();

  // Launch, sound and rate settings.
  static int getSound();
  static void setSound(int i);
  static bool showRate();
  // Sends "eventRateShow" first, then stores the flag.
  static void setShowedRate(bool state);
  static bool needShowRate();
  static void splashStartGame();

  static core::ClassInfo describe();

 private:
  friend struct utilityEngineTestAccess;

  void INIT_PLAYERS();
  // Development aids: "SS! i: <id>, name: <name>" lines.
  void PRINT_ALL_PLAYERS() const;
  void CHECK_SAME() const;
  // The integers start..end (inclusive) shuffled, joined by "-".
  static std::string GET_RANDOM_STR(int start, int end);
  static void increaseGameOpenCount(int value);
  static std::string makeOrder();
};
