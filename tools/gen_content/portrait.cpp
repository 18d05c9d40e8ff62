/*
 * Draws a player portrait whose look follows from the player's id. traitsFor turns the id into a
 * set of small integers (skin, hair, beard, kit, backdrop), and drawPortrait paints them back to
 * front: backdrop, hair behind the head, neck, shirt, face, front hair, headband. The shapes are
 * mostly signed distance functions, negative inside, joined with min or smin and cut with max. The
 * drawing steps share one Head, so the features move with its size, and their random numbers come
 * from generators seeded from the id.
 */
#include "tools/gen_content/portrait.h"

#include <string>

#include "tools/gen_content/rng.h"
#include "tools/gen_content/text.h"

namespace gen {
namespace {

// Ordered from light to dark. traitsFor and drawFace treat index 5 and up as the dark group, and
// traitsFor draws the index with a literal 8, so a change of order or length has to be made there
// too.
const uint32_t kSkins[] = {0xF5D3BE, 0xEDC3A4, 0xE0AC86, 0xCB9068, 0xB07650, 0x8F5A3A, 0x6E4229, 0x4F2E1C};
// Positions carry meaning elsewhere: 4 and 5 are the fair colours with special beards and brows, 7
// is the grey that traitsFor makes rarer, and 0 and 1 are the usual choice for the dark skins.
const uint32_t kHair[] = {0x17110F, 0x3A2418, 0x62402A, 0x8C5F38, 0xD5B26A, 0xEBDDB8, 0xA8512A, 0x8E8B87};
// The two browns must stay first, since dark skins pick from those two alone.
const uint32_t kEyes[] = {0x3B2314, 0x65411F, 0x7A6A2E, 0x4E7A3A, 0x3D6DA8, 0x6C7D8A};
const uint32_t kKit[] = {0xD32F2F, 0x7B1E3A, 0x1E5BC6, 0x67B9EC, 0x15234B, 0xF2F2F2, 0x1C1C1C,
                         0xF6CE2E, 0xF0801E, 0x1F8A4C, 0x5E2E91, 0x0F8C8C, 0x9AA0A6, 0x8B1E1E};
// Taken from the table, so an added colour is picked up by itself, though it also changes which
// colours existing ids may get.
constexpr int kKitColors = sizeof kKit / sizeof kKit[0];

// In this and the following enums the last entry is the count that traitsFor passes to below.
// Reordering the styles changes the players already assigned to them.
enum Hair { Buzz, Crop, Quiff, Afro, Curly, Long, Mohawk, Bald, SidePart, Bun, Spiky, Locks, kHairStyles };
// NoBeard has to stay 0: traitsFor picks a real beard as 1 + below(kBeards - 1).
enum Beard { NoBeard, Stubble, FullBeard, Goatee, Moustache, ShortBeard, kBeards };
enum Pattern { Plain, Stripes, Hoops, Halves, Sash, Pinstripes, ChestBand, Sleeves, kPatterns };
enum Collar { Crew, VNeck, Polo, kCollars };
enum Backdrop { Night, Dusk, Day, MediaWall, Floodlit, kBackdrops };

// Face geometry shared by the drawing steps.
struct Head {
  // drawPortrait replaces rx and ry for each player. The centre x of 180 is also written as a
  // plain number in drawBackdrop and kitAt, so moving the head alone would leave the shirt pattern
  // and the light behind.
  float cx = 180, cy = 188, rx = 80, ry = 104;
  int shape = 0;
  // The features sit at fractions of ry, so they spread out on a longer head. With cy 188 and ry
  // 104 the eyes are at about 192, the nose at 233 and the mouth at 257.
  float eyeY() const { return cy + 0.04f * ry; }
  float noseY() const { return cy + 0.43f * ry; }
  float mouthY() const { return cy + 0.66f * ry; }
  // Shapes 1 and 2 blend a second form for the jaw or chin into a slightly shorter ellipse. smin
  // rounds the join, where a plain min would leave a crease. Shape 0 takes the default branch.
  float sdf(Vec2 p) const {
    switch (shape) {
      case 1:  // square jaw
        return smin(sdEllipse(p, {cx, cy - 8}, rx, ry - 8), sdRoundRect(p, {cx, cy + 42}, {rx * 0.80f, ry * 0.52f}, 34), 14);
      case 2:  // narrow chin
        return smin(sdEllipse(p, {cx, cy - 10}, rx, ry - 12), sdEllipse(p, {cx, cy + 46}, rx * 0.58f, ry * 0.5f), 22);
      case 3:  // round
        return sdEllipse(p, {cx, cy + 2}, rx + 5, ry - 5);
      default:
        return sdEllipse(p, {cx, cy}, rx, ry);
    }
  }
  // The margin of 8 leaves room for the widest shape, the round one at rx + 5, and for its soft
  // edge.
  Box box() const { return around({cx, cy}, rx + 8, ry + 8); }
};

// Draws again until the colour differs from avoid and is clearly lighter or darker, so that the
// two kit colours can be told apart. The table holds both a near-white and a near-black, so a
// match exists. A negative avoid accepts the first draw. The number of draws varies, which affects
// the traits drawn afterwards.
int pickKitColor(Rng& rng, int avoid) {
  for (;;) {
    int c = rng.below(kKitColors);
    if (c != avoid && (avoid < 0 || std::fabs(luminance(rgb(kKit[c])) - luminance(rgb(kKit[avoid]))) > 0.12f)) return c;
  }
}

// Writes the pixel rows directly with full alpha and replaces what was there, so it has to be the
// first step on the canvas.
void drawBackdrop(Canvas& c, const PlayerTraits& t, uint64_t seed) {
  Rng rng(seed);
  const int w = c.width(), h = c.height();
  Color top, horizon, stands;
  switch (t.backdrop) {
    case Night: top = rgb(0x060B1E), horizon = rgb(0x1B2A55), stands = rgb(0x141A2C); break;
    case Dusk: top = rgb(0x2A1B45), horizon = rgb(0xE07A4A), stands = rgb(0x2A1E2E); break;
    case Day: top = rgb(0x4F8FD6), horizon = rgb(0xBFE0F5), stands = rgb(0x3A4250); break;
    case Floodlit: top = rgb(0x0C1630), horizon = rgb(0x45608F), stands = rgb(0x1A2236); break;
    default: {
      Color k = rgb(kKit[t.kitPrimary]);
      top = shade(k, 0.35f), horizon = shade(k, 0.6f), stands = shade(k, 0.45f);
    }
  }
  const Color pitchFar = rgb(0x2F7A34), pitchNear = rgb(0x1E5E25);
  const bool wall = t.backdrop == MediaWall;
  for (int y = 0; y < h; ++y) {
    const float fy = y + 0.5f;
    Color rowColor;
    // Three bands from top to bottom: sky down to 150, stands down to 330, then pitch. In the
    // stands two of every 22 rows are darkened, which reads as tiers.
    if (fy < 150)
      rowColor = mix(top, horizon, smoothstep(0, 150, fy));
    else if (fy < 330)
      rowColor = shade(mix(stands, shade(stands, 0.75f), (fy - 150) / 180.0f), (y - 150) % 22 < 2 ? 0.7f : 1.0f);
    else
      rowColor = mix(pitchFar, pitchNear, (fy - 330) / 120.0f);
    uint8_t* px = c.row(y);
    // Darkens the picture away from row 200 by a parabola: the factor is 1 there and about 0.8
    // near row 450.
    const float rowShade = 1.0f - 0.35f * (fy - 200) * (fy - 200) / (330.0f * 330.0f);
    // f already contains the 255, and the 0.5 rounds to the nearest value. Nothing is clamped
    // here, so colour times f has to stay below 256.
    auto put = [](uint8_t* at, Color col, float f) {
      at[0] = static_cast<uint8_t>(col.r * f + 0.5f);
      at[1] = static_cast<uint8_t>(col.g * f + 0.5f);
      at[2] = static_cast<uint8_t>(col.b * f + 0.5f);
      at[3] = 255;
    };
    if (wall) {
      // The sponsor wall is lit in the middle; elsewhere rows are flat, which keeps the
      // pictures small and quick to compress.
      for (int x = 0; x < w; ++x) {
        const float fx = x + 0.5f;
        float d2 = (fx - 180) * (fx - 180) + (fy - 170) * (fy - 170);
        float f = (rowShade - 0.35f * (fx - 180) * (fx - 180) / (330.0f * 330.0f)) * 255.0f;
        put(px + 4 * x, mix(top, horizon, clamp01(1.0f - std::sqrt(d2) / 330.0f)), f);
      }
    } else {
      // Without the wall a row needs just two colours, so both are worked out once and copied per
      // pixel.
      uint8_t plain[4], striped[4];
      put(plain, rowColor, rowShade * 255.0f);
      put(striped, shade(rowColor, 1.05f), rowShade * 255.0f);
      for (int x = 0; x < w; ++x) {  // mowing stripes on the pitch
        // Stripes 45 wide repeat every 90 pixels and slant left by 0.6 pixel per row going down.
        // On row 330, x = 0 gives 0 and is striped, x = 45 gives 45 and is not.
        bool stripe = fy >= 330 && int(x + 0.5f + (fy - 330) * 0.6f) % 90 < 45;
        std::copy(stripe ? striped : plain, (stripe ? striped : plain) + 4, px + 4 * x);
      }
    }
  }
  if (wall) {  // sponsor wall: faint repeated emblems
    Color mark = withAlpha(rgb(0xFFFFFF), 0.08f);
    for (int row = 0; row < 6; ++row)
      for (int col = 0; col < 5; ++col) {
        Vec2 m{20.0f + col * 80 + (row % 2) * 40, 30.0f + row * 75};
        // The sum of the two offsets grows by about 1.41 per pixel across the diamond's edge;
        // 0.7071 scales it back to a true distance, so the edge is as soft as that of other
        // shapes.
        c.fill(around(m, 18), [=](Vec2 p) { return (std::fabs(p.x - m.x) + std::fabs(p.y - m.y) - 18) * 0.7071f; }, solid(mark));
      }
    // The wall hides the stadium, so roof, lights and crowd are skipped.
    return;
  }
  // The roof edge and floodlights.
  c.paintBox({0, 138, float(w), 152}, solid(withAlpha(rgb(0x05070C), 0.6f)));
  int lights = t.backdrop == Floodlit ? 4 : (t.backdrop == Day ? 0 : 2);
  for (int i = 0; i < lights; ++i) {
    // Four lights stand at x = 30, 130, 230 and 330, two at 40 and 320. The heights are random.
    Vec2 at{lights == 4 ? 30.0f + i * 100 : (i ? 320.0f : 40.0f), rng.range(40, 90)};
    c.circle(at, 70, radial(at, 70, withAlpha(rgb(0xFFF6D8), 0.35f), withAlpha(rgb(0xFFF6D8), 0)));
    c.circle(at, 9, solid(withAlpha(rgb(0xFFFFF2), 0.95f)), 5);
  }
  // The crowd, out of focus behind the player.
  for (int i = 0; i < 240; ++i) {
    Vec2 at{rng.range(0, float(w)), rng.range(158, 322)};
    // At least half the crowd, on average, wears the player's main colour. Mixing in the colour of
    // the stands keeps the people from competing with the portrait.
    Color shirt = rng.chance(0.5f) ? rgb(kKit[t.kitPrimary]) : rgb(kKit[rng.below(kKitColors)]);
    Color col = shade(mix(shirt, stands, 0.45f), rng.range(0.7f, 1.1f));
    float r = rng.range(3.0f, 6.5f);
    c.circle(at, r, solid(withAlpha(col, 0.7f)), 3.0f);
    if (rng.chance(0.35f)) c.circle(at - Vec2{0, r + 2}, r * 0.6f, solid(withAlpha(shade(col, 1.3f), 0.5f)), 3.0f);
  }
}

constexpr float kShirtTop = 325;  // where the shirt meets the neck

// The shirt pattern at a point, with one-pixel soft edges between the colours.
Color kitAt(const PlayerTraits& t, Vec2 p) {
  // The pattern only decides k, the share of the secondary colour; plain shirts keep it at 0. The
  // light is applied after the mix, so it falls evenly over both colours.
  Color a = rgb(kKit[t.kitPrimary]), b = rgb(kKit[t.kitSecondary]);
  auto band = [](float v, float period, float width) {  // 1 inside the band, 0 outside
    // floor keeps m positive left of the centre too. For stripes at x = 152, v is -10 and m
    // becomes 62, which is outside the 36 wide band.
    float m = v - period * std::floor(v / period);
    return clamp01(std::min(m, width - m) + 0.5f) * (m < width ? 1.0f : 0.0f);
  };
  float k = 0;
  switch (t.kitPattern) {
    // The offset of half a band centres a stripe on the chest, from x = 162 to 198. Pinstripes use
    // the same idea with 2.
    case Stripes: k = band(p.x - 180 + 18, 72, 36); break;
    case Hoops: k = band(p.y - kShirtTop - 12, 44, 22); break;
    case Halves: k = clamp01(p.x - 180 + 0.5f); break;
    // A period of 1000 is longer than the shirt, so the band appears once. ChestBand does the
    // same.
    case Sash: k = band((p.x - 180) + (p.y - kShirtTop - 60) * 0.9f + 30, 1000, 60); break;
    case Pinstripes: k = band(p.x - 180 + 2, 26, 4); break;
    case ChestBand: k = band(p.y - kShirtTop - 100, 1000, 32); break;
    case Sleeves: k = clamp01(std::fabs(p.x - 180) - 118 + 0.5f); break;
    default: break;
  }
  Color col = mix(a, b, k);
  float u = (p.x - 180) / 195.0f;
  // Brightest in the middle and falling off to the sides, with a small bonus on the left to match
  // the light on the face. At u = 0.5 the factor is 0.97, at u = -0.5 it is 1.01, and it sinks
  // further below the chest.
  float light = 1.08f - 0.45f * u * u - 0.12f * clamp01((p.y - kShirtTop - 50) / 70.0f) + (u < 0 ? 0.04f : 0.0f);
  return shade(col, light);
}

void drawKit(Canvas& c, const PlayerTraits& t, const Head& hd, const Font& font) {
  const float cx = hd.cx, T = kShirtTop;
  // Plain and pinstriped shirts show little of the second colour, so it goes on the collar. The
  // other patterns get a neutral trim, dark on a very light shirt and light otherwise.
  const Color trim = t.kitPattern == Plain || t.kitPattern == Pinstripes ? rgb(kKit[t.kitSecondary])
                                                                         : (luminance(rgb(kKit[t.kitPrimary])) > 0.8f ? rgb(0x1C1C1C) : rgb(0xF2F2F2));
  // The ellipse's top lies exactly at T: its centre is T + 180 and its vertical radius 180.
  auto shirt = [=](Vec2 p) { return sdEllipse(p, {cx, T + 180}, 200, 180); };
  const std::vector<Vec2> vee = {{cx - 36, T - 4}, {cx + 36, T - 4}, {cx, T + 46}};
  auto body = [&](Vec2 p) {
    float s = shirt(p);
    // max with the negated polygon cuts the V out of the shirt and shows the neck painted before
    // it. The bounds test skips the polygon where the notch cannot reach, with a few pixels to
    // spare for the edge.
    if (t.collar == VNeck && p.y < T + 52 && std::fabs(p.x - cx) < 44) s = std::max(s, -sdPolygon(p, vee));
    return s;
  };
  c.fill({0, T - 2, 360, 450}, body, [&](Vec2 p) { return kitAt(t, p); });
  // Folds from the shoulders.
  c.capsule({cx - 70, T + 22}, {cx - 114, 450}, 6, solid(Color{0, 0, 0, 0.12f}), 8);
  c.capsule({cx + 70, T + 22}, {cx + 114, 450}, 6, solid(Color{0, 0, 0, 0.12f}), 8);
  switch (t.collar) {
    case VNeck:
      // fabs(distance) - 4 turns the outline of the V into a ribbon 8 pixels wide, and max with
      // shirt trims what sticks out above the neckline.
      c.fill({cx - 44, T - 8, cx + 44, T + 56},
             [&](Vec2 p) { return std::max(std::fabs(sdPolygon(p, vee)) - 4.0f, shirt(p)); }, solid(trim));
      break;
    case Polo: {
      c.capsule({cx, T + 18}, {cx, T + 60}, 2.5f, solid(shade(trim, 0.8f)));
      c.circle({cx, T + 32}, 3, solid(shade(trim, 0.6f)));
      c.circle({cx, T + 48}, 3, solid(shade(trim, 0.6f)));
      const std::vector<Vec2> left = {{cx - 46, T - 3}, {cx - 3, T + 18}, {cx - 20, T + 44}, {cx - 54, T + 14}};
      const std::vector<Vec2> right = {{cx + 46, T - 3}, {cx + 54, T + 14}, {cx + 20, T + 44}, {cx + 3, T + 18}};
      for (const auto* flap : {&left, &right}) {
        // A blurred copy, 3 pixels lower, is the shadow and has to be laid down before the flap
        // itself.
        c.fill(grow(boundsOf(*flap), 6), [&](Vec2 p) { return sdPolygon(p - Vec2{0, 3}, *flap) - 1; },
               solid(Color{0, 0, 0, 0.3f}), 5);
        c.fill(grow(boundsOf(*flap), 2), [&](Vec2 p) { return sdPolygon(p, *flap) - 1.5f; },
               linear({0, T}, shade(trim, 1.05f), {0, T + 44}, shade(trim, 0.85f)));
      }
      break;
    }
    default:
      // A ring around the neck of which T - 1 - p.y keeps just the front, lower half; the back
      // would otherwise run across the throat.
      c.fill({cx - 60, T - 10, cx + 60, T + 30},
             [&](Vec2 p) { return std::max(std::fabs(sdEllipse(p, {cx, T + 1}, 48, 19)) - 5.0f, T - 1 - p.y); }, solid(trim));
  }
  // Number, crest and maker's mark.
  Color kitMain = rgb(kKit[t.kitPrimary]);
  Color ink = luminance(kitMain) > 0.6f ? rgb(0x141414) : rgb(0xFFFFFF);
  Color edge = luminance(ink) > 0.5f ? shade(rgb(kKit[t.kitSecondary]), 0.55f) : rgb(0xFFFFFF);
  // On these patterns the number lies across both kit colours, so an outline in a kit colour could
  // vanish. A plain dark or light outline opposite to the ink stays readable on either.
  if (t.kitPattern == Halves || t.kitPattern == Stripes || t.kitPattern == Hoops) edge = luminance(ink) > 0.5f ? rgb(0x141414) : rgb(0xFFFFFF);
  drawText(c, font, std::to_string(t.number), {cx, T + 78},
           {.size = 44, .fill = ink, .bottomFill = shade(ink, 0.85f), .outline = 3, .outlineColor = edge});
  Vec2 crest{cx + 64, T + 42};
  std::vector<Vec2> shield = {{crest.x - 12, crest.y - 13}, {crest.x + 12, crest.y - 13}, {crest.x + 12, crest.y + 2},
                              {crest.x, crest.y + 14}, {crest.x - 12, crest.y + 2}};
  c.fill(grow(boundsOf(shield), 3), [&](Vec2 p) { return sdPolygon(p, shield) - 2; }, solid(rgb(0xF2F2F2)));
  c.polygon(shield, solid(rgb(kKit[t.kitSecondary])));
  c.polygon(starPoints(crest + Vec2{0, -1}, 5, 7, 3, 0), solid(rgb(0xF6CE2E)));
  auto diamond = starPoints({cx - 64, T + 40}, 4, 8, 8, 0);
  c.fill(grow(boundsOf(diamond), 2), [&](Vec2 p) { return std::fabs(sdPolygon(p, diamond)) - 1.6f; }, solid(withAlpha(trim, 0.9f)));
}

// Paints the hair that belongs behind the head, for the four styles that have some. It runs before
// neck, shirt and face, which then cover its middle; drawFrontHair adds the rest.
void drawBackHair(Canvas& c, const PlayerTraits& t, const Head& hd, Color hair) {
  const float cx = hd.cx, cy = hd.cy;
  auto paint = linear({0, cy - hd.ry}, shade(hair, 1.12f), {0, cy + 140}, shade(hair, 0.7f));
  switch (t.hairStyle) {
    case Afro: {
      Vec2 ctr{cx, cy - 36};
      float r = hd.rx + 40;
      // The sine moves the edge in and out by 4 pixels, 14 times round the circle, for a curly
      // outline. The box uses r + 6 so the bumps are not cut off.
      auto sdf = [=](Vec2 p) {
        float a = std::atan2(p.y - ctr.y, p.x - ctr.x);
        return sdCircle(p, ctr, r + 4.0f * std::sin(a * 14.0f));
      };
      c.fill(around(ctr, r + 6), sdf, paint);
      break;
    }
    case Long:
      c.roundRect({cx - hd.rx - 18, cy - 70, cx + hd.rx + 18, cy + 150}, 46, paint);
      break;
    case Locks:
      for (int i = 0; i < 12; ++i) {
        // Twelve locks are spread evenly a little beyond the head's width; with rx = 80 they are
        // 172 / 11, about 15.6 pixels, apart. Their lower ends lean outwards in proportion to the
        // distance from the centre.
        float x = cx - hd.rx - 6 + i * (2 * hd.rx + 12) / 11.0f;
        float len = 110 + 25 * std::sin(i * 1.7f);
        c.capsule({x, cy - 40}, {x + (x - cx) * 0.12f, cy + len}, 8, paint);
      }
      break;
    case Bun:
      c.circle({cx, cy - hd.ry - 12}, 27, paint);
      break;
    default: break;
  }
}

// Runs after the face so that the hair lies over the forehead. The styles share the cap shape and
// add to it; seed matters just for Curly and Afro, where it places the loose curls.
void drawFrontHair(Canvas& c, const PlayerTraits& t, const Head& hd, Color hair, uint64_t seed) {
  const float cx = hd.cx, cy = hd.cy, rx = hd.rx, ry = hd.ry;
  if (t.hairStyle == Bald) {  // a little shine on the scalp
    c.ellipse({cx - 18, cy - ry + 22}, 22, 10, solid(Color{1, 1, 1, 0.18f}), 10);
    return;
  }
  float hairline = cy - (t.hairStyle == Buzz ? 0.54f : 0.46f) * ry;
  // Negative above the hairline, so max with it removes hair from the face. The u * u term lowers
  // the line by 40 pixels at the edge of the head, and the bell curve lifts it by 7 around u =
  // 0.5. The limit of 1.3 stops it from dropping further outside the head.
  auto line = [=](Vec2 p) {  // the hairline, down to the sideburns at the sides
    float u = std::min(std::fabs(p.x - cx) / rx, 1.3f);
    float temples = (u - 0.5f) / 0.16f;  // the hairline goes up a little at the temples
    return p.y - (hairline + 40 * u * u - 7 * std::exp(-temples * temples));
  };
  // How far the hair stands off the skull: close for short or tied hair, thicker for the rest.
  float grow_ = t.hairStyle == Buzz || t.hairStyle == Mohawk || t.hairStyle == Bun ? 2.5f : 7.0f;
  auto cap = [=](Vec2 p) { return std::max(sdEllipse(p, {cx, cy - 6 - grow_ * 0.6f}, rx + grow_, ry + grow_ * 0.6f), line(p)); };
  auto paint = linear({0, cy - ry - 20}, shade(hair, 1.18f), {0, cy}, shade(hair, 0.78f));
  Box box{cx - rx - 30, cy - ry - 50, cx + rx + 30, cy + 20};
  // Below 1 the skin shows through, which gives Buzz its cropped look and leaves a faint shadow on
  // the sides of a Mohawk.
  float alpha = t.hairStyle == Buzz ? 0.82f : (t.hairStyle == Mohawk ? 0.3f : 1.0f);
  auto painted = [&](Vec2 p) {
    Color k = paint(p);
    if (t.hairStyle == Mohawk) k = shade(k, 0.55f);  // shaved sides
    k.a = alpha;
    return k;
  };
  switch (t.hairStyle) {
    case Quiff:
      c.fill(box, [&](Vec2 p) { return smin(cap(p), sdEllipse(p, {cx + 10, cy - ry - 4}, 54, 26), 14); }, painted);
      break;
    case Curly:
    case Afro: {
      float r = t.hairStyle == Afro ? 15.0f : 13.0f;
      c.fill(box, [&](Vec2 p) {
        float d = cap(p);
        // Nine circles along an arc over the crown, from 0.08 to 0.92 of a half turn, are merged
        // with the cap by min and give it a bumpy outline.
        for (int i = 0; i < 9; ++i) {
          float a = 3.14159f * (0.08f + 0.84f * i / 8.0f);
          Vec2 b{cx - std::cos(a) * (rx - 4), cy - 30 - std::sin(a) * (ry - 22)};
          d = std::min(d, sdCircle(p, b, r));
        }
        return d;
      }, painted);
      Rng rng(seed);
      for (int i = 0; i < 22; ++i) {  // curls scattered over the hair
        float a = 3.14159f * rng.range(0.08f, 0.92f), f = rng.range(0.35f, 0.95f);
        Vec2 b{cx - std::cos(a) * rx * f, cy - 34 - std::sin(a) * (ry - 20) * f};
        float turn = rng.range(0, 6.28f);
        // A dark arc for the curl, then a shorter light one on the other side of it as its
        // highlight.
        c.fill(around(b, 10), [=](Vec2 p) { return sdArc(p, b, 5.5f, turn, turn + 3.4f) - 1.3f; },
               solid(withAlpha(shade(hair, 0.55f), 0.55f)));
        c.fill(around(b, 10), [=](Vec2 p) { return sdArc(p, b + Vec2{-1, -1.5f}, 4.0f, turn + 3.6f, turn + 5.4f) - 1.0f; },
               solid(withAlpha(shade(hair, 1.4f), 0.35f)));
      }
      break;
    }
    case Mohawk:
      c.fill(box, cap, painted, 3);
      c.fill(box, [&](Vec2 p) {
        // The crest may reach 10 pixels below the hairline, so it comes forward over the forehead.
        return std::max(sdEllipse(p, {cx, cy - ry + 8}, 17, 40), line(p) - 10);
      }, paint);
      break;
    case Spiky: {
      std::vector<std::vector<Vec2>> spikes;
      for (int i = 0; i < 7; ++i) {
        float x = cx - rx * 0.8f + i * rx * 1.6f / 6.0f;
        // The base drops with the distance from the centre to follow the skull. Heights alternate
        // between 30 and 36 so the spikes don't look stamped.
        float base = cy - ry + 8 + std::fabs(x - cx) * 0.35f;
        spikes.push_back({{x - 18, base + 10}, {x + 4, base - 30 - 6 * (i % 2)}, {x + 18, base + 10}});
      }
      c.fill(box, [&](Vec2 p) {
        float d = cap(p);
        for (auto& s : spikes)  // spikes far from p cannot be the nearest edge
          if (std::fabs(p.x - s[1].x) < 50 && p.y < s[0].y + 30) d = std::min(d, sdPolygon(p, s));
        return d;
      }, painted);
      break;
    }
    case Long:
    case Locks:  // a centre parting
      c.fill(box, cap, painted);
      // cap(p) + 1 holds the parting one pixel inside the hair, so the line never runs onto the
      // forehead or past the crown.
      c.fill(box, [&](Vec2 p) { return std::max(sdSegment(p, {cx - 8, hairline + 4}, {cx - 5, cy - ry - 6}) - 1.8f, cap(p) + 1); },
             solid(withAlpha(shade(hair, 0.55f), 0.8f)));
      break;
    default:
      c.fill(box, cap, painted);
  }
  if (t.hairStyle == SidePart) c.capsule({cx - 28, cy - ry + 2}, {cx - 24, hairline + 2}, 1.6f, solid(withAlpha(shade(hair, 1.5f), 0.6f)));
  if (t.hairStyle == Crop || t.hairStyle == SidePart || t.hairStyle == Quiff || t.hairStyle == Long) {
    Color strand = withAlpha(shade(hair, 0.6f), 0.35f);
    for (int i = 0; i < 6; ++i) {  // a few strands, combed back from the hairline
      float x = cx - rx * 0.7f + i * rx * 0.28f;
      // The start follows a curve like the hairline's, lower towards the sides, and the end is
      // pulled to 0.6 of the offset, so the strands converge at the crown. The cap test in the
      // fill cuts off what would leave the hair.
      Vec2 a{x, hairline + 10 + 30 * ((x - cx) / rx) * ((x - cx) / rx)}, b{cx + (x - cx) * 0.6f, cy - ry + 4};
      c.fill(grow(unite(around(a, 0), around(b, 0)), 4), [&](Vec2 p) { return std::max(sdSegment(p, a, b) - 1.2f, cap(p) + 3); },
             solid(strand));
    }
    c.fill(around({cx, cy}, rx + 10, ry + 10), [=](Vec2 p) { return std::max(sdArc(p, {cx, cy - 2}, ry - 2, -2.5f, -1.9f) - 3.5f, cap(p) + 2); },
           solid(Color{1, 1, 1, 0.16f}), 4);  // sheen
  }
}

// The order matters: the head covers the inner part of the ears, the beard goes on the bare skin,
// then come eyes, nose and mouth, and the moustache is last so that it overlaps the lip.
void drawFace(Canvas& c, const PlayerTraits& t, const Head& hd, Color skin, Color hair) {
  const float cx = hd.cx, cy = hd.cy;
  // Ears, then the head lit from the upper left.
  for (int side : {-1, 1}) {
    Vec2 ear{cx + side * (hd.rx - 3), cy + 12};
    c.ellipse(ear, 14, 23, solid(shade(skin, 0.9f)));
    c.ellipse(ear + Vec2{side * 2.0f, 0}, 7, 14, solid(withAlpha(shade(skin, 0.7f), 0.5f)), 3);
  }
  c.fill(hd.box(), [&](Vec2 p) { return hd.sdf(p); },
         radial({cx - hd.rx * 0.3f, cy - hd.ry * 0.25f}, hd.ry * 1.35f, shade(skin, 1.08f), shade(skin, 0.78f)));
  for (int side : {-1, 1})  // cheeks
    c.ellipse({cx + side * hd.rx * 0.5f, cy + 38}, 18, 10, solid(withAlpha(rgb(0xD0605A), 0.12f)), 10);

  // Beard under everything else of the face: from the sideburns down, clear of the cheeks.
  const bool fair = t.hairColor == 4 || t.hairColor == 5;
  // Bleached hair keeps its natural beard.
  const Color beardColor = fair ? (t.skin >= 5 ? rgb(kHair[0]) : mix(hair, rgb(0x6A4A2A), 0.35f)) : shade(hair, 0.8f);
  // The beard's upper edge is a parabola: sides is its height at the edge of the head and middle
  // at the centre, both as fractions of ry below cy. Stubble with 0.2 and 0.58 starts 21 pixels
  // down at the sides and 60 in the middle when ry is 104. The last step cuts an opening for the
  // mouth.
  auto beardArea = [&](Vec2 p, float sides, float middle) {
    float u = std::min(std::fabs(p.x - cx) / hd.rx, 1.0f);
    float d = std::max(hd.sdf(p) + 1, cy + hd.ry * (sides + (middle - sides) * (1 - u * u)) - p.y);
    return std::max(d, -sdEllipse(p, {cx, hd.mouthY() + 1}, 22, 10));
  };
  Box low{cx - hd.rx - 4, cy, cx + hd.rx + 4, cy + hd.ry + 20};
  switch (t.beard) {
    case Stubble:
      c.fill(low, [&](Vec2 p) { return beardArea(p, 0.2f, 0.58f); }, solid(withAlpha(beardColor, 0.22f)), 5);
      break;
    case FullBeard:
      // The extra ellipse reaches below the chin, so a full beard changes the outline of the face;
      // the box is enlarged to hold it.
      c.fill(grow(low, 6), [&](Vec2 p) { return smin(beardArea(p, 0.3f, 0.56f), sdEllipse(p, {cx, cy + hd.ry - 8}, hd.rx * 0.55f, 20), 10) - 2; },
             linear({0, cy + hd.ry * 0.3f}, withAlpha(beardColor, 0.75f), {0, cy + hd.ry}, withAlpha(shade(beardColor, 0.85f), 1.0f)), 4);
      break;
    case ShortBeard:
      c.fill(low, [&](Vec2 p) { return beardArea(p, 0.38f, 0.62f) - 1; }, solid(withAlpha(beardColor, 0.7f)), 3);
      break;
    case Goatee:
      c.fill(low, [&](Vec2 p) {
        return std::max(sdEllipse(p, {cx, hd.mouthY() + 16}, 22, 22), -sdEllipse(p, {cx, hd.mouthY() + 1}, 18, 8));
      }, solid(withAlpha(beardColor, 0.9f)), 2);
      break;
    default: break;
  }

  // Eyes and brows.
  Color iris = rgb(kEyes[t.eyeColor]);
  for (int side : {-1, 1}) {
    Vec2 e{cx + side * hd.rx * 0.40f, hd.eyeY()};
    float ew = 13.5f, eh = 7.5f;
    c.ellipse(e + Vec2{0, -3}, ew + 4, eh + 5, solid(withAlpha(shade(skin, 0.7f), 0.35f)), 5);  // socket
    auto white = [=](Vec2 p) { return sdEllipse(p, e, ew, eh); };
    c.fill(around(e, ew, eh), white, solid(rgb(0xF4EFE8)));
    // Both irises are moved 1.5 pixels towards the nose. The fill below clips them to the white,
    // so they never spill over the lids.
    Vec2 look = e + Vec2{side * -1.5f, 0.5f};
    c.fill(around(look, 8), [=](Vec2 p) { return std::max(sdCircle(p, look, 6.8f), white(p)); },
           radial(look, 6.8f, shade(iris, 1.3f), shade(iris, 0.7f)));
    c.circle(look, 3.2f, solid(rgb(0x0A0A0A)));
    c.circle(look + Vec2{-2, -2}, 1.6f, solid(rgb(0xFFFFFF, 0.9f)));
    // A thin band along the eye's outline, with p.y - e.y keeping the upper half.
    c.fill(around(e, ew + 3, eh + 3), [=](Vec2 p) { return std::max(std::fabs(white(p)) - 1.3f, p.y - e.y); },
           solid(rgb(0x2A1A12)));  // upper lid line
    float thick = t.brows == 0 ? 3.0f : (t.brows == 1 ? 4.2f : 5.2f);
    // The third brow type is lowered by 4 pixels at its inner end, which gives a stern look. y
    // grows downwards.
    float tilt = t.brows == 2 ? 4.0f : 0.0f;
    Vec2 inner{cx + side * 11.0f, e.y - 18 + tilt}, outer{cx + side * (hd.rx * 0.40f + 17), e.y - 20};
    Vec2 mid = (inner + outer) * 0.5f + Vec2{0, -3};
    Color browColor = shade(hair, t.hairColor >= 4 && t.hairColor <= 5 ? 0.6f : 0.85f);
    c.capsule(inner, mid, thick, solid(browColor));
    c.capsule(mid, outer, thick * 0.8f, solid(browColor));
  }

  // Nose.
  float ny = hd.noseY();
  c.capsule({cx + 7, cy + 6}, {cx + 9, ny - 6}, 2.5f, solid(withAlpha(shade(skin, 0.7f), 0.35f)), 4);
  c.ellipse({cx, ny}, 14, 7, solid(withAlpha(shade(skin, 0.72f), 0.45f)), 4);
  c.circle({cx - 2, ny - 5}, 5, solid(withAlpha(shade(skin, 1.2f), 0.35f)), 4);
  for (int side : {-1, 1}) c.ellipse({cx + side * 6.0f, ny + 2}, 3.5f, 2.2f, solid(withAlpha(shade(skin, 0.4f), 0.7f)));

  // Mouth.
  float my = hd.mouthY();
  Color lip = mix(shade(skin, 0.72f), rgb(0xA0443F), 0.35f);
  switch (t.mouth) {
    case 0:  // smile
      // A piece of a circle centred above the mouth; angles around 1.57 point down, so the corners
      // turn up. The smirk uses the same arc moved to one side.
      c.fill({cx - 26, my - 10, cx + 26, my + 10}, [=](Vec2 p) { return sdArc(p, {cx, my - 16}, 22, 0.75f, 2.39f) - 2.2f; }, solid(lip));
      break;
    case 1: {  // grin
      // The lower half of an ellipse. It is filled dark, filled again with teeth down to my + 3,
      // and then traced as the lips, so the three layers share one outline.
      auto open = [=](Vec2 p) { return std::max(sdEllipse(p, {cx, my - 2}, 20, 12), my - 2 - p.y); };
      c.fill({cx - 22, my - 4, cx + 22, my + 12}, open, solid(rgb(0x5A1E1E)));
      c.fill({cx - 22, my - 4, cx + 22, my + 12}, [=](Vec2 p) { return std::max(open(p), p.y - (my + 3)); }, solid(rgb(0xF6F3EC)));
      c.fill({cx - 24, my - 6, cx + 24, my + 14}, [=](Vec2 p) { return std::fabs(open(p)) - 1.3f; }, solid(lip));
      break;
    }
    case 2:  // neutral
      c.capsule({cx - 16, my}, {cx + 16, my}, 2.0f, solid(lip));
      break;
    default:  // smirk
      c.fill({cx - 26, my - 12, cx + 26, my + 10}, [=](Vec2 p) { return sdArc(p, {cx + 6, my - 22}, 26, 1.0f, 2.2f) - 2.0f; }, solid(lip));
      c.capsule({cx - 17, my - 4}, {cx - 8, my + 1}, 2.0f, solid(lip));
  }
  c.ellipse({cx, my + 9}, 11, 4, solid(withAlpha(shade(skin, 0.75f), 0.35f)), 3);  // under the lower lip
  // The second ellipse cuts a notch under the nose and divides the upper edge of the moustache.
  if (t.beard == Moustache || t.beard == FullBeard || t.beard == Goatee)
    c.fill({cx - 30, my - 22, cx + 30, my}, [=](Vec2 p) {
      return std::max(sdEllipse(p, {cx, my - 8}, 24, 9), -sdEllipse(p, {cx, my - 17}, 8, 5));
    }, solid(withAlpha(beardColor, 0.95f)), 2);
}

}  // namespace

// The traits depend on the id alone, but also on the order of the draws: a call added, removed or
// moved here changes the later traits of existing players. New traits are least disruptive at the
// end.
PlayerTraits traitsFor(int id) {
  Rng rng(static_cast<uint64_t>(id) * 7919u + 1);
  PlayerTraits t;
  t.skin = rng.below(8);
  t.faceShape = rng.below(4);
  t.hairStyle = rng.below(kHairStyles);
  // Hair and eyes follow the skin loosely, as they would in a real squad.
  if (t.skin >= 5)
    t.hairColor = rng.chance(0.85f) ? rng.below(2) : (rng.chance(0.5f) ? 4 : 5);
  else
    t.hairColor = rng.below(8);
  // With eight colours and a 0.7 chance to replace grey, about 3.75 percent of the lighter-skinned
  // players keep it. The dark group never gets 7.
  if (t.hairColor == 7 && rng.chance(0.7f)) t.hairColor = 1;  // grey only now and then
  t.eyeColor = t.skin >= 5 ? rng.below(2) : rng.below(6);
  t.brows = rng.below(3);
  t.mouth = rng.below(4);
  // Four in ten have no beard; the other five styles share the rest, about 12 percent each.
  t.beard = rng.chance(0.4f) ? NoBeard : 1 + rng.below(kBeards - 1);
  t.kitPattern = rng.below(kPatterns);
  t.kitPrimary = rng.below(kKitColors);
  t.kitSecondary = pickKitColor(rng, t.kitPrimary);
  t.collar = rng.below(kCollars);
  t.number = 1 + rng.below(99);
  t.backdrop = rng.below(kBackdrops);
  // The chance is drawn before the style is tested, so the generator moves on equally for all hair
  // styles.
  t.headband = rng.chance(0.08f) && t.hairStyle != Bald && t.hairStyle != Mohawk;
  return t;
}

Canvas drawPortrait(int id, const Font& font) {
  PlayerTraits t = traitsFor(id);
  // A separate generator, so that head size and scene details can change without touching the
  // traits. The two next calls below hand independent seeds to the backdrop and the curls, and
  // their order counts as well.
  Rng rng(static_cast<uint64_t>(id) ^ 0x5DEECE66Dull);
  Head hd;
  hd.shape = t.faceShape;
  hd.rx = rng.range(74, 84);
  hd.ry = rng.range(98, 108);
  const Color skin = rgb(kSkins[t.skin]), hair = rgb(kHair[t.hairColor]);

  Canvas c(kPortraitWidth, kPortraitHeight);
  drawBackdrop(c, t, rng.next());
  drawBackHair(c, t, hd, hair);
  // Neck with the chin's shadow on it.
  auto neck = [&](Vec2 p) { return sdRoundRect(p, {hd.cx, hd.cy + 140}, {hd.rx * 0.5f, 100}, 26); };
  Box neckBox{hd.cx - hd.rx, hd.cy + 20, hd.cx + hd.rx, 380};
  c.fill(neckBox, neck, linear({hd.cx - 40, 0}, shade(skin, 0.92f), {hd.cx + 40, 0}, shade(skin, 0.78f)));
  // The chin's shadow is limited to the neck by max. It has to come before the shirt and the face,
  // which cover its edges.
  c.fill(neckBox, [&](Vec2 p) { return std::max(sdEllipse(p, {hd.cx, hd.cy + hd.ry - 4}, hd.rx * 0.75f, 30), neck(p)); },
         solid(Color{0.1f, 0.05f, 0.02f, 0.35f}), 14);
  drawKit(c, t, hd, font);
  drawFace(c, t, hd, skin, hair);
  drawFrontHair(c, t, hd, hair, rng.next());
  if (t.headband) {
    Color band = rgb(kKit[t.kitSecondary]);
    float y = hd.cy - 0.5f * hd.ry;
    // Painted last, over the hair. The quadratic term bends the band down at the sides as if it
    // ran round the head, and hd.sdf(p) - 3 lets it stand 3 pixels proud of the skin.
    c.fill({hd.cx - hd.rx - 8, y - 12, hd.cx + hd.rx + 8, y + 12},
           [&](Vec2 p) { return std::max(std::fabs(p.y - y - 0.15f * (p.x - hd.cx) * (p.x - hd.cx) / hd.rx) - 7, hd.sdf(p) - 3); },
           linear({0, y - 8}, shade(band, 1.15f), {0, y + 8}, shade(band, 0.8f)));
  }
  return c;
}

}  // namespace gen
