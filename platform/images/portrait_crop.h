#pragma once
// Where a portrait is cut from its photo: arithmetic only, no pixels.
//
// The game draws a portrait in its photo box (the game scene's QuizPhoto, 468x585) behind a frame
// whose opening is a little inside the box (about 1 % a side, with rounded corners). A portrait is
// a head and shoulders: the face sits across the middle, its centre about two fifths down, with
// room above the hair and the shoulders below. The crop is the largest piece of the photo of the
// box's shape (nothing is zoomed in), moved so that:
//   face       the largest face found sits there, or, with no face found, as `top`;
//   top        centred across, and 15 % of what is cut from the height taken above, 85 % below: a
//              tall photo is nearly always a person standing, the head near the top;
//   centre     the middle of the photo (what the builder did before faces were looked for);
//   attention  libvips' own choice, by colour, skin and edges (its position is not known here).
// A focus given for a photo ("x,y" as fractions of its width and height) is put at the centre of
// the box, whatever the rule.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform_images {

enum class CropRule { face, top, centre, attention };

// "face", "top", "centre" (or "center"), "attention"; nothing else.
std::optional<CropRule> parseCropRule(std::string_view text);
const char* cropRuleName(CropRule rule);

struct Box {
  double x = 0, y = 0, w = 0, h = 0;  // in the photo's pixels, the right way up
  double right() const { return x + w; }
  double bottom() const { return y + h; }
};

struct Focus {
  double x = 0.5, y = 0.5;  // fractions of the photo's width and height, from its top left
};

// A roster's focus cell: "x,y" with both from 0 to 1 ("0.5,0.2"; a space after the comma, or a
// semicolon instead of it, as a spreadsheet in a comma-decimal locale writes it, are accepted).
// Empty: no focus (nullopt, why left empty). Anything else: nullopt with why.
std::optional<Focus> parseFocus(std::string_view text, std::string* why);

// Where the face's centre sits in the box, from its top; and where a tall photo is cut.
inline constexpr double kFaceCentreDown = 0.40;
inline constexpr double kTopShare = 0.15;
// How much of each side of the box the frame covers, as a fraction of that side, rounded up from
// the frame's art (an opening of 458x575 over a 468x585 box), plus room for its rounded corners.
inline constexpr double kFrameInset = 0.02;

struct CropPlan {
  Box crop;            // the part of the photo the portrait shows (its position unknown for attention)
  double scale = 1;    // portrait pixels per photo pixel: above 1 the photo is blown up
  double dropped = 0;  // the fraction of the photo's area left out
  std::string how;     // "face", "focus", "top", "centre", "attention": what placed it
};

// photoWidth x photoHeight the right way up; faces as found (any order, maybe none).
CropPlan planCrop(int photoWidth, int photoHeight, int boxWidth, int boxHeight, CropRule rule,
                  const std::vector<Box>& faces, const std::optional<Focus>& focus);

// What a publisher is told of a plan: nothing, or "the crop leaves out 54 % of the photo" and
// "blown up 3.9 times (120x150 to 468x585)".
inline constexpr double kDroppedWarning = 0.25;
inline constexpr double kUpscaleWarning = 2.0;
std::vector<std::string> cropWarnings(const CropPlan& plan, int photoWidth, int photoHeight, int boxWidth,
                                      int boxHeight);

// Whether the face is whole inside what the frame shows of the crop.
bool faceWhole(const Box& face, const Box& crop);

}  // namespace platform_images
