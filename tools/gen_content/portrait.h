#pragma once
// Portraits of the fictional players: a drawn head and shoulders in a football kit in front
// of a stadium. Everything about a player follows from their id.
#include "tools/gen_content/canvas.h"

namespace gen {

class Font;

constexpr int kPlayerCount = 1000;
constexpr int kPortraitWidth = 360;
constexpr int kPortraitHeight = 450;

// The independent looks of a player, each an index into its own list of choices.
struct PlayerTraits {
  int skin = 0, faceShape = 0, hairStyle = 0, hairColor = 0, eyeColor = 0, brows = 0, mouth = 0,
      beard = 0;
  int kitPattern = 0, kitPrimary = 0, kitSecondary = 0, collar = 0, number = 0, backdrop = 0,
      headband = 0;
  bool operator==(const PlayerTraits&) const = default;
};

PlayerTraits traitsFor(int id);
Canvas drawPortrait(int id, const Font& font);

}  // namespace gen
