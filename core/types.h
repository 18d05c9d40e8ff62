#pragma once
// Types every part of the game shares: a roster entry, the sound effects and the scene indices.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct footballPlayer {
  std::int32_t id = 0;  // 1..1000 in the roster; its decimal text names the player's picture
  std::string name;     // the text written on an answer button
  std::string ref = {};  // the publisher's own id for the player, "" when the pack gives none
};

// Index into the sound player's clip array; none plays nothing.
enum class Sound : int {
  none = -1,
  menu = 0,
  correctAnswer = 1,
  wrongAnswer = 2,
  winner = 3,
  quiz = 4,
  card = 5,
  hint = 6,
  coin = 7,
};
inline constexpr int kSoundCount = 8;

// The names scene files use for sounds; a scene may also give the number itself.
struct SoundName {
  std::string_view name;
  Sound value;
};
inline constexpr std::array<SoundName, kSoundCount + 1> kSoundNames{{
    {"none", Sound::none},
    {"menu", Sound::menu},
    {"correctAnswer", Sound::correctAnswer},
    {"wrongAnswer", Sound::wrongAnswer},
    {"winner", Sound::winner},
    {"quiz", Sound::quiz},
    {"card", Sound::card},
    {"hint", Sound::hint},
    {"coin", Sound::coin},
}};

inline std::optional<Sound> soundFromName(std::string_view name) {
  for (const SoundName& s : kSoundNames)
    if (s.name == name) return s.value;
  return std::nullopt;
}
inline std::optional<Sound> soundFromValue(long long value) {
  for (const SoundName& s : kSoundNames)
    if (static_cast<long long>(s.value) == value) return s.value;
  return std::nullopt;
}

namespace scenes {
inline constexpr int splash = 0;
inline constexpr int menu = 1;
inline constexpr int game = 2;
}  // namespace scenes

// The quiz's sizes, each named once.
inline constexpr int kRosterSize = 1000;  // players in the roster: one question each, 1000 a run
inline constexpr int kAnswerCount = 4;    // name buttons per question
inline constexpr int kHintsPerQuestion = 2;
// While the hint picks the answer to take away, it flashes among the answer buttons before this.
inline constexpr int kFlashableButtons = 3;

// The difficulty bands: roster positions first..last, asked band after band, shuffled within.
struct Band {
  int first, last;
};
inline constexpr std::array<Band, 3> kBands{{{0, 299}, {300, 599}, {600, kRosterSize - 1}}};

// Entries of the game screen's sprite sets: the answer buttons' and the photo frame's.
namespace looks {
namespace button {
inline constexpr int normal = 0, wrong = 1, correct = 2, highlight = 3;
}
namespace frame {
inline constexpr int normal = 0, wrong = 1, correct = 2, hint = 3;
}
}  // namespace looks

// The codes of the languages the game has always spoken (core::Device::systemLanguage).
inline constexpr const char* kLanguageTurkish = "tr";
inline constexpr const char* kLanguageEnglish = "en";
