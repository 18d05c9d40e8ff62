/*
 * Paints four promotional pictures in code and lists each painter beside its file name. A painter
 * makes its own Canvas, works from back to front (backdrop, crowd or rays, main motif, words,
 * button) and returns it, so moving a call changes what covers what. Shapes are mostly distance
 * functions, negative inside: max intersects two of them, min joins them, and subtracting a number
 * grows the shape by that many pixels. Random scatter uses fixed seeds, which keeps a picture the
 * same from run to run.
 */
#include "tools/gen_content/house_ads.h"

#include "tools/gen_content/glyphs.h"
#include "tools/gen_content/rng.h"
#include "tools/gen_content/text.h"

namespace gen {
namespace {

// The size of the three tall ads; the banner shares only the width. Many positions below are
// literals chosen for it (540 is the middle), so changing these constants does not rescale the
// art.
constexpr int kW = 1080, kH = 1920;
const Color kInk = rgb(0x141A26);

// A pill-shaped call to action with its label (none: the game writes it, in the player's language).
void callToAction(Canvas& c, const Font& font, Box b, Color top, Color bottom, const std::string& label, int size) {
  // The corner radius is half the height, which makes the ends half circles: {220, 1600, 860,
  // 1760} gives centre {540, 1680}, half size {320, 80} and radius 80.
  Vec2 ctr{(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2}, half{(b.x1 - b.x0) / 2, (b.y1 - b.y0) / 2};
  float r = half.y;
  // The shadow lies 8 px lower than the pill and is soft, so it needs a larger box than b.
  c.fill(grow(b, 14), [=](Vec2 p) { return sdRoundRect(p, ctr + Vec2{0, 8}, half, r); }, solid(Color{0, 0, 0, 0.4f}), 14);
  c.fill(b, [=](Vec2 p) { return sdRoundRect(p, ctr, half, r); }, solid(kInk));
  // Inset and radius both shrink by 6, which keeps the ink rim equally wide around the curves.
  c.fill(b, [=](Vec2 p) { return sdRoundRect(p, ctr, half - Vec2{6, 6}, r - 6); }, vertical(b, top, bottom));
  // The max keeps only the part of the inset pill above the centre line, as a gloss.
  c.fill(b, [=](Vec2 p) { return std::max(sdRoundRect(p, ctr, half - Vec2{16, 12}, r - 12), p.y - ctr.y); },
         solid(Color{1, 1, 1, 0.2f}));
  if (!label.empty()) drawText(c, font, label, ctr, {.size = size, .outline = 4, .outlineColor = kInk, .shadow = 4});
}

// y is the middle of the inked text, not its baseline. 150 is an upper limit: a long name shrinks
// until it fits 990 px.
void title(Canvas& c, const Font& font, const std::string& text, float y, Color top, Color bottom) {
  drawText(c, font, text, {kW / 2.0f, y},
           {.size = 150, .fill = top, .bottomFill = bottom, .outline = 10, .outlineColor = kInk, .shadow = 10, .maxWidth = kW - 90});
}

void floodlight(Canvas& c, Vec2 at, float glow) {
  // The glow goes first so that the housing and its six lamps stay crisp on top; it fades to
  // nothing at its rim, so no edge shows.
  c.circle(at, glow, radial(at, glow, rgb(0xFFF8E0, 0.45f), rgb(0xFFF8E0, 0)));
  c.roundRect(around(at, 60, 34), 10, solid(rgb(0x2A3142)));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) c.circle(at + Vec2{-36.0f + i * 36, -14.0f + j * 28}, 12, solid(rgb(0xFFFDF0)));
}

void crowd(Canvas& c, float y0, float y1, Color tint, uint64_t seed) {
  Rng rng(seed);
  c.paintBox({0, y0, float(kW), y1}, vertical({0, y0, 0, y1}, shade(tint, 0.5f), shade(tint, 0.3f)));
  for (int i = 0; i < 900; ++i) {
    // Dots may spill up to 5 px below y1, so callers paint the ground after the crowd to get a
    // clean edge. Braces evaluate x before y, which fixes the order of the two draws.
    Vec2 at{rng.range(0, kW), rng.range(y0 + 10, y1 - 6)};
    Color col = shade(mix(rgb(0xFFFFFF), tint, rng.range(0.3f, 0.9f)), rng.range(0.6f, 1.0f));
    c.circle(at, rng.range(6, 11), solid(withAlpha(col, 0.75f)), 3);
  }
}

Canvas banner(const Font& font) {
  Canvas c(kW, 170);
  c.paintBox({0, 0, float(kW), 170}, [](Vec2 p) {
    Color col = mix(rgb(0x23386E), rgb(0x5B2A86), p.x / kW);
    // Brightest at y = 60 and darkest at the bottom edge, where 110 / 110 takes off the full
    // quarter.
    return shade(col, 1.0f - 0.25f * std::fabs(p.y - 60) / 110.0f);
  });
  // Rays start 0.9 rad apart and are 0.3 wide; the last ends at 5.7, short of a full turn, so none
  // overlap and their faint white stays even.
  for (int i = 0; i < 7; ++i)  // light rays behind the ball
    c.polygon({{90, 85}, {90 + 260 * std::cos(i * 0.9f), 85 + 260 * std::sin(i * 0.9f)},
               {90 + 260 * std::cos(i * 0.9f + 0.3f), 85 + 260 * std::sin(i * 0.9f + 0.3f)}},
              solid(Color{1, 1, 1, 0.06f}));
  drawBall(c, {84, 85}, 58);
  // The caption above the names ("More games from our studio", y 26..100) and the button's
  // label are words, so the game draws them over this art in the player's language
  // (platform/local/ad_overlays.cpp); the games' names stay as they are in every language.
  drawText(c, font, "Goal Rush  \xE2\x80\xA2  Keeper Hero  \xE2\x80\xA2  Penalty Kings", {492, 122},
           {.size = 30, .fill = rgb(0xFFE27A), .bottomFill = rgb(0xFFC23A), .maxWidth = 640});
  callToAction(c, font, {850, 42, 1050, 128}, rgb(0xFFB547), rgb(0xF26B1D), "", 40);
  c.paintBox({0, 0, float(kW), 3}, solid(Color{1, 1, 1, 0.35f}));
  return c;
}

Canvas goalRush(const Font& font) {
  Canvas c(kW, kH);
  c.paintBox({0, 0, float(kW), 700}, vertical({0, 0, 0, 700}, rgb(0x3FA9F0), rgb(0xCDEBFA)));
  crowd(c, 560, 820, rgb(0xE53935), 101);
  c.paintBox({0, 820, float(kW), float(kH)}, [](Vec2 p) {
    Color col = mix(rgb(0x43B04F), rgb(0x1E6E2A), (p.y - 820) / 1100.0f);
    // Stripes meet at {540, 600}, above the grass, so the divisor is at least 220 and never zero.
    // A stripe is about 37 px wide at y = 820 and 220 px at the bottom.
    float band = (p.x - 540) / (p.y - 600) * 6;  // mowing stripes in perspective
    // floor keeps the stripes on both sides of the middle separate, where truncation would merge
    // them into one. Left of the middle an odd stripe gives -1, which still counts as true.
    if (int(std::floor(band)) % 2) col = shade(col, 0.92f);
    return col;
  });
  // The goal and its net.
  const Box goal{170, 760, 910, 1180};
  c.fill(goal, [&](Vec2 p) {
    // Distance from the middle of a 34 px cell, 17 at its border. The net is what lies within 1.5
    // px of a border: v = 35 gives 16, then 17 - 16 - 1.5 = -0.5, inside a cord.
    auto cell = [](float v) { return std::fabs(v - 34.0f * std::floor(v / 34.0f) - 17); };
    float gx = cell(p.x - goal.x0), gy = cell(p.y - goal.y0);
    return 17 - std::max(gx, gy) - 1.5f;
  }, solid(Color{1, 1, 1, 0.45f}));
  // Posts and bar are 28 px thick, centred on the goal's edges; the bar is 14 px longer at each
  // end to reach the posts' outer sides. With the 4 px outline that makes 18, within the box grown
  // by 20.
  auto posts = [&](Vec2 p) {
    float left = sdRoundRect(p, {goal.x0, (goal.y0 + goal.y1) / 2}, {14, (goal.y1 - goal.y0) / 2}, 6);
    float right = sdRoundRect(p, {goal.x1, (goal.y0 + goal.y1) / 2}, {14, (goal.y1 - goal.y0) / 2}, 6);
    float bar = sdRoundRect(p, {(goal.x0 + goal.x1) / 2, goal.y0}, {(goal.x1 - goal.x0) / 2 + 14, 14}, 6);
    return std::min({left, right, bar});
  };
  c.fill(grow(goal, 20), [&](Vec2 p) { return posts(p) - 4; }, solid(kInk));
  c.fill(grow(goal, 20), posts, vertical(goal, rgb(0xFFFFFF), rgb(0xD8DDE3)));
  c.paintBox({0, 1178, float(kW), 1184}, solid(Color{1, 1, 1, 0.7f}));  // goal line
  // The ball flying into the top corner with speed streaks.
  Vec2 ball{700, 920};
  // Later streaks start further back and get thinner: half the width falls from 11 px to 3. The
  // first runs from {550, 1220} to {640, 1010}.
  for (int i = 0; i < 5; ++i) {
    Vec2 from = ball + Vec2{-150.0f - 40 * i, 300.0f + 50 * i} + Vec2{float(i % 2) * 30, 0};
    Vec2 to = ball + Vec2{-60, 90} + Vec2{-12.0f * i, 12.0f * i};
    c.fill(grow(unite(around(from, 0), around(to, 0)), 20), [=](Vec2 p) { return sdSegment(p, from, to) - 11 + 2.0f * i; },
           linear(from, Color{1, 1, 1, 0}, to, Color{1, 1, 1, 0.8f}));
  }
  drawBall(c, ball, 115);
  title(c, font, "GOAL RUSH", 300, rgb(0xFFF07A), rgb(0xFF8F1F));
  drawText(c, font, "Score from anywhere!", {540, 450}, {.size = 62, .outline = 5, .outlineColor = kInk, .shadow = 5});
  for (int i = 0; i < 3; ++i) drawStar(c, {400.0f + i * 140, 1380}, 52, rgb(0xFFD54F), 6);
  drawText(c, font, "Over 100 levels of trick shots", {540, 1500}, {.size = 44, .outline = 4, .outlineColor = kInk});
  callToAction(c, font, {220, 1600, 860, 1760}, rgb(0x6FE07A), rgb(0x1E9B3A), "PLAY FREE", 74);
  return c;
}

Canvas keeperHero(const Font& font) {
  Canvas c(kW, kH);
  c.paintBox({0, 0, float(kW), float(kH)}, vertical({0, 0, 0, float(kH)}, rgb(0x060C24), rgb(0x173B7A)));
  floodlight(c, {170, 620}, 380);
  floodlight(c, {910, 620}, 380);
  crowd(c, 760, 1010, rgb(0x3D6BD9), 202);
  c.paintBox({0, 1010, float(kW), float(kH)}, vertical({0, 1010, 0, float(kH)}, rgb(0x2E8C3E), rgb(0x114A1E)));
  // A giant keeper glove catching the ball.
  Vec2 ball{640, 990};
  const Vec2 palm{470, 1280};
  auto glove = [=](Vec2 p) {
    // Turning the point instead of the shape lets the parts below be laid out upright, and a
    // rotation leaves distances unchanged.
    Vec2 q = palm + rotate(p - palm, 0.35f);
    float hand = sdRoundRect(q, palm, {130, 120}, 60);
    float fingers = 1e9f;
    for (int i = 0; i < 4; ++i) {
      // Fingers stand 64 px apart with a radius of 30, leaving 4 px between them; the outer two
      // are shorter.
      float x = palm.x - 96 + i * 64;
      float len = i == 0 || i == 3 ? 140 : 175;
      fingers = std::min(fingers, sdSegment(q, {x, palm.y - 40}, {x, palm.y - 40 - len}) - 30);
    }
    float thumb = sdSegment(q, palm + Vec2{125, 30}, palm + Vec2{215, -80}) - 34;
    float cuff = sdRoundRect(q, palm + Vec2{0, 170}, {118, 60}, 22);
    // smin rounds the joins of fingers and thumb with the hand, while the cuff keeps a hard edge.
    return std::min({smin(hand, fingers, 18), smin(hand, thumb, 20), cuff});
  };
  Box gb = around(palm + Vec2{20, -60}, 330);
  c.fill(gb, [&](Vec2 p) { return glove(p) - 8; }, solid(kInk));
  c.fill(gb, glove, radial(palm + Vec2{-60, -120}, 420, rgb(0xC8FF4D), rgb(0x4C9A12)));
  // Uses the same angle as glove, so the band tilts with it; the max trims it to the glove's
  // outline. Change both angles together.
  c.fill(gb, [&](Vec2 p) {
    Vec2 q = palm + rotate(p - palm, 0.35f);
    return std::max(glove(p), std::fabs(q.y - (palm.y + 115)) - 14);
  }, solid(rgb(0x141A26, 0.85f)));  // the strap
  drawBall(c, ball, 140);
  title(c, font, "KEEPER HERO", 300, rgb(0x9DF3FF), rgb(0x2A8CFF));
  drawText(c, font, "Save every shot!", {540, 450}, {.size = 62, .outline = 5, .outlineColor = kInk, .shadow = 5});
  drawText(c, font, "Dive, catch and become a legend", {540, 1530}, {.size = 44, .outline = 4, .outlineColor = kInk});
  callToAction(c, font, {220, 1620, 860, 1780}, rgb(0xFFC04A), rgb(0xF06A12), "PLAY FREE", 74);
  return c;
}

Canvas penaltyKings(const Font& font) {
  Canvas c(kW, kH);
  c.paintBox({0, 0, float(kW), float(kH)}, [](Vec2 p) {
    // The lower corners are about 1154 px away, beyond 1100, hence the clamp.
    float d = length(p - Vec2{540, 900}) / 1100.0f;
    return mix(rgb(0x7B3FC4), rgb(0x1E0B3D), clamp01(d));
  });
  for (int i = 0; i < 16; ++i) {  // rays
    // Sixteen steps of 0.3927 rad make a full turn, and a length of 1600 carries each ray past the
    // corners.
    float a = i * 0.3927f;
    c.polygon({{540, 900}, {540 + 1600 * std::cos(a), 900 + 1600 * std::sin(a)},
               {540 + 1600 * std::cos(a + 0.17f), 900 + 1600 * std::sin(a + 0.17f)}},
              solid(Color{1, 0.9f, 0.6f, 0.06f}));
  }
  // A crown over the ball, and coins around it.
  drawBall(c, {540, 1010}, 170);
  // The outline in order from the bottom left; its three tips are repeated below for the discs
  // that cap them. Ink reaches 10 px beyond it and gold 2, leaving an 8 px rim.
  std::vector<Vec2> crown = {{350, 820}, {330, 590}, {430, 690}, {540, 540}, {650, 690}, {750, 590}, {730, 820}};
  c.fill(grow(boundsOf(crown), 12), [&](Vec2 p) { return sdPolygon(p, crown) - 10; }, solid(kInk));
  c.fill(boundsOf(crown), [&](Vec2 p) { return sdPolygon(p, crown) - 2; },
         linear({350, 560}, rgb(0xFFEA8A), {730, 820}, rgb(0xD99400)));
  c.roundRect({350, 770, 730, 820}, 8, solid(rgb(0xB87900, 0.6f)));
  const uint32_t jewels[] = {0xE53935, 0x1E88E5, 0x43A047};
  for (int i = 0; i < 3; ++i) c.circle({440.0f + i * 100, 795}, 17, solid(rgb(jewels[i])));
  for (Vec2 v : {Vec2{330, 590}, Vec2{540, 540}, Vec2{750, 590}}) c.circle(v, 20, solid(rgb(0xFFF3B0)));
  Rng rng(303);
  for (int i = 0; i < 9; ++i) {
    Vec2 at{rng.range(120, 960), rng.range(1230, 1420)};
    // Clears the middle for the trophy, painted later: x = 500 moves to 300 and x = 540 to 740, so
    // a moved coin stays between 140 and 940.
    if (std::fabs(at.x - 540) < 200) at.x += at.x < 540 ? -200 : 200;
    c.circle(at + Vec2{0, 6}, 46, solid(Color{0, 0, 0, 0.35f}), 8);
    c.circle(at, 46, solid(kInk));
    c.circle(at, 41, linear(at - Vec2{30, 30}, rgb(0xFFE57F), at + Vec2{30, 30}, rgb(0xE0A000)));
    // The absolute distance turns the circle into a ring 6 px wide, from radius 23 to 29.
    c.fill(around(at, 30), [=](Vec2 p) { return std::fabs(sdCircle(p, at, 26)) - 3; }, solid(rgb(0xB87900, 0.7f)));
  }
  drawTrophy(c, {540, 1330}, 230);
  title(c, font, "PENALTY KINGS", 300, rgb(0xFFF3A0), rgb(0xFFB300));
  drawText(c, font, "Shoot. Score. Rule.", {540, 450}, {.size = 62, .outline = 5, .outlineColor = kInk, .shadow = 5});
  drawText(c, font, "Win the crown in every shootout", {540, 1530}, {.size = 44, .outline = 4, .outlineColor = kInk});
  callToAction(c, font, {220, 1620, 860, 1780}, rgb(0x6FE07A), rgb(0x1E9B3A), "PLAY FREE", 74);
  return c;
}

}  // namespace

// Built on the first call and kept for the life of the program, so the reference stays valid.
const std::vector<Look>& houseAds() {
  static const std::vector<Look> all = {
      {"house_interstitial_1.png", goalRush},
      {"house_interstitial_2.png", keeperHero},
      {"house_rewarded.png", penaltyKings},
      {"house_banner.png", banner},
  };
  return all;
}

}  // namespace gen
