/*
 * Paints small pictures onto a Canvas as layers from back to front, so the order of the calls
 * decides what covers what. Shapes are given mainly as signed distances that are negative inside:
 * subtracting a number thickens a shape, std::min joins two and std::max keeps their overlap.
 * Positions are pixels with y growing downwards, and proportions are mostly multiples of the size
 * argument, so a picture scales about its centre. No state is kept between calls. The podium
 * borrows the star and the muted speaker borrows the cross, so changes to those two show there as
 * well.
 */
#include "tools/gen_content/glyphs.h"

namespace gen {
namespace {

const Color kInk = rgb(0x1B2330);

// Fills a shape twice: a dark outline grown by `outline` pixels, then the shape itself.
template <class Sdf, class Paint>
void outlined(Canvas& c, Box box, Sdf sdf, Paint paint, float outline) {
  // The rim goes first, so the shape then covers all but its outer band. The box grows by the same
  // amount to make room for the enlarged shape.
  if (outline > 0) c.fill(grow(box, outline), [&](Vec2 p) { return sdf(p) - outline; }, solid(kInk));
  c.fill(box, sdf, paint);
}

}  // namespace

// The stroke runs from a down to the corner b and up to d. With s = 100 these lie at (-42, 2),
// (-12, 30) and (42, -30) from the centre.
void drawTick(Canvas& c, Vec2 o, float s, Color color, float stroke) {
  Vec2 a = o + Vec2{-0.42f, 0.02f} * s, b = o + Vec2{-0.12f, 0.30f} * s, d = o + Vec2{0.42f, -0.30f} * s;
  // Distance to a segment minus half the stroke gives a line with round ends. The box is widened
  // by the stroke so that those ends fit.
  c.fill(grow(around(o, s * 0.5f), stroke), [=](Vec2 p) { return std::min(sdSegment(p, a, b), sdSegment(p, b, d)) - stroke / 2; },
         solid(color));
}

void drawCross(Canvas& c, Vec2 o, float s, Color color, float stroke) {
  // The arms reach 0.36 s each way, so s = 100 spans 72 pixels between the end points before the
  // stroke adds its width.
  float h = s * 0.36f;
  c.fill(grow(around(o, h), stroke), [=](Vec2 p) {
    return std::min(sdSegment(p, o + Vec2{-h, -h}, o + Vec2{h, h}), sdSegment(p, o + Vec2{-h, h}, o + Vec2{h, -h})) - stroke / 2;
  }, solid(color));
}

void drawBadge(Canvas& c, Vec2 o, float r, Color fill) {
  c.circle(o + Vec2{0, r * 0.08f}, r + 2, solid(Color{0, 0, 0, 0.35f}), r * 0.25f);
  c.circle(o, r, solid(rgb(0xFFFFFF)));
  // The disc covers 86% of the white circle; the rest stays visible as the rim, 7 pixels wide at r
  // = 50.
  c.circle(o, r * 0.86f, linear(o - Vec2{0, r}, shade(fill, 1.15f), o + Vec2{0, r}, shade(fill, 0.8f)));
}

void drawBall(Canvas& c, Vec2 o, float r) {
  auto ball = [=](Vec2 p) { return sdCircle(p, o, r); };
  c.circle(o + Vec2{r * 0.06f, r * 0.1f}, r, solid(Color{0, 0, 0, 0.3f}), r * 0.18f);
  c.circle(o, r, solid(kInk));
  // The lit disc leaves a dark rim of 4% of the radius, but at least 1.5 pixels so that small
  // balls keep one: r = 115 gives 4.6, r = 20 gives 1.5 instead of 0.8.
  c.circle(o, r - std::max(1.5f, r * 0.04f), radial(o - Vec2{r * 0.35f, r * 0.4f}, r * 1.6f, rgb(0xFFFFFF), rgb(0xB9C0C8)));
  // A middle pentagon, five more towards the rim, and the seams of the hexagons between them.
  float inner = r * 0.30f;
  std::vector<std::vector<Vec2>> patches{starPoints(o, 5, inner, inner, 0)};
  for (int i = 0; i < 5; ++i) {
    // Both radii of the middle patch are inner, so dividing by it turns a corner's offset into a
    // unit direction.
    Vec2 dir = (patches[0][i] - o) * (1.0f / inner);
    // The patch is centred at 0.9 r and turned along with its direction. It reaches past the
    // ball's edge and is cut off when filled.
    patches.push_back(starPoints(o + dir * (r * 0.9f), 5, inner * 0.92f, inner * 0.92f, std::atan2(dir.y, dir.x) + 1.5707963f + 3.14159265f));
  }
  std::vector<std::pair<Vec2, Vec2>> seams;
  // Tries every pair of corners and returns the nearest two; the first pair wins a tie. Both lists
  // must hold at least one point.
  auto closest = [](const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
    std::pair<Vec2, Vec2> best{a[0], b[0]};
    for (Vec2 p : a)
      for (Vec2 q : b)
        if (length(p - q) < length(best.first - best.second)) best = {p, q};
    return best;
  };
  for (int i = 1; i <= 5; ++i) {
    seams.push_back(closest(patches[0], patches[i]));
    // Patches 1 to 5 form a ring, and i % 5 + 1 closes it: 5 leads back to 1. With the seam to the
    // middle this makes ten seams.
    seams.push_back(closest(patches[i], patches[i % 5 + 1]));
  }
  // This is half the line's width, so seams are never thinner than 1.6 pixels.
  const float seam = std::max(0.8f, r * 0.022f);
  c.fill(around(o, r), [&](Vec2 p) {
    float d = 1e9f;
    // The nearest seam decides, which merges all of them into one shape. Filling them together
    // keeps the translucent colour from doubling where seams meet.
    for (auto& [a, b] : seams) d = std::min(d, sdSegment(p, a, b));
    return std::max(d - seam, ball(p) + 2);
  }, solid(rgb(0x20262E, 0.8f)));
  // Patches come after the seams and hide their ends. The ball term trims them 3% of the radius
  // inside the edge, and the 0.02 r rounds their corners.
  for (auto& pts : patches)
    c.fill(grow(boundsOf(pts), 2), [&](Vec2 p) { return std::max(sdPolygon(p, pts) - r * 0.02f, ball(p) + r * 0.03f); },
           radial(o - Vec2{r * 0.3f, r * 0.4f}, r * 1.5f, rgb(0x3A424C), rgb(0x0E1116)));
  c.ellipse(o - Vec2{r * 0.38f, r * 0.45f}, r * 0.28f, r * 0.16f, solid(Color{1, 1, 1, 0.55f}), r * 0.15f);
}

void drawStar(Canvas& c, Vec2 o, float r, Color fill, float outline) {
  auto pts = starPoints(o, 5, r, r * 0.48f, 0);
  outlined(c, grow(boundsOf(pts), 2), [&](Vec2 p) { return sdPolygon(p, pts) - r * 0.06f; },
           linear(o - Vec2{0, r}, shade(fill, 1.25f), o + Vec2{0, r}, shade(fill, 0.8f)), outline);
  // A smaller translucent star, lifted slightly, serves as the highlight.
  auto inner = starPoints(o - Vec2{0, r * 0.05f}, 5, r * 0.5f, r * 0.24f, 0);
  c.polygon(inner, solid(Color{1, 1, 1, 0.25f}), 3);
}

void drawBulb(Canvas& c, Vec2 o, float s) {
  float outline = s * 0.035f;
  Vec2 glass = o - Vec2{0, s * 0.12f};
  float gr = s * 0.30f;
  c.circle(glass, gr * 1.6f, radial(glass, gr * 1.6f, rgb(0xFFE98A, 0.55f), rgb(0xFFE98A, 0)));
  // The smooth minimum blends the round glass into the neck instead of leaving a crease where they
  // meet.
  auto bulb = [=](Vec2 p) {
    float neck = sdRoundRect(p, o + Vec2{0, s * 0.17f}, {s * 0.13f, s * 0.1f}, s * 0.04f);
    return smin(sdCircle(p, glass, gr), neck, s * 0.08f);
  };
  Box box = grow(around(o, s * 0.45f), 2);
  outlined(c, box, bulb, radial(glass - Vec2{gr * 0.3f, gr * 0.3f}, gr * 1.5f, rgb(0xFFF6C2), rgb(0xF7B400)), outline);
  c.fill(box, [=](Vec2 p) { return sdArc(p, glass + Vec2{0, gr * 0.25f}, gr * 0.38f, 3.6f, 5.8f) - s * 0.018f; },
         solid(rgb(0xB87900)));  // filament
  c.ellipse(glass - Vec2{gr * 0.4f, gr * 0.4f}, gr * 0.22f, gr * 0.14f, solid(Color{1, 1, 1, 0.8f}), 2);
  // The base starts at 0.24 s while the neck ends at 0.27 s, so the base, drawn later, covers the
  // neck's lower end.
  Box base{o.x - s * 0.14f, o.y + s * 0.24f, o.x + s * 0.14f, o.y + s * 0.40f};
  outlined(c, base, [=](Vec2 p) { return sdRoundRect(p, {o.x, o.y + s * 0.32f}, {s * 0.14f, s * 0.08f}, s * 0.04f); },
           vertical(base, rgb(0xC9CED6), rgb(0x7D8591)), outline);
  for (int i = 0; i < 2; ++i) {
    float y = o.y + s * (0.29f + 0.06f * i);
    c.capsule({o.x - s * 0.12f, y}, {o.x + s * 0.12f, y}, s * 0.01f, solid(withAlpha(kInk, 0.6f)));
  }
}

void drawTrophy(Canvas& c, Vec2 o, float s) {
  float outline = s * 0.035f;
  Color gold = rgb(0xF6C12C);
  auto cup = [=](Vec2 p) {
    // The second term is positive above o.y - 0.3 s and cuts the ellipse flat there, which makes
    // the rim. Uncut, it would reach up to 0.48 s.
    float bowl = std::max(sdEllipse(p, o + Vec2{0, -s * 0.18f}, s * 0.28f, s * 0.3f), o.y - s * 0.3f - p.y);
    float stem = sdRoundRect(p, o + Vec2{0, s * 0.16f}, {s * 0.05f, s * 0.12f}, s * 0.02f);
    float foot = sdRoundRect(p, o + Vec2{0, s * 0.34f}, {s * 0.2f, s * 0.07f}, s * 0.03f);
    // The arcs are centred on the bowl's left and right edges and open towards it, so their ends
    // disappear into the bowl.
    float handles = std::min(sdArc(p, o + Vec2{-s * 0.28f, -s * 0.16f}, s * 0.1f, 1.2f, 4.9f),
                             sdArc(p, o + Vec2{s * 0.28f, -s * 0.16f}, s * 0.1f, -1.75f, 1.95f)) - s * 0.035f;
    // Joining the parts before outlining gives one rim around the whole cup, with no dark lines
    // between bowl, stem and foot.
    return std::min({bowl, stem, foot, handles});
  };
  outlined(c, grow(around(o, s * 0.45f), 2), cup,
           linear(o - Vec2{s * 0.3f, 0}, shade(gold, 1.3f), o + Vec2{s * 0.3f, 0}, shade(gold, 0.75f)), outline);
  c.polygon(starPoints(o + Vec2{0, -s * 0.16f}, 5, s * 0.1f, s * 0.045f, 0), solid(rgb(0xFFFFFF, 0.85f)));
}

void drawPodium(Canvas& c, Vec2 o, float s) {
  float outline = s * 0.035f;
  struct Step { float x, h; uint32_t color; const char* n; };
  const Step steps[] = {{-0.3f, 0.28f, 0xC0C6CF, "2"}, {0.0f, 0.42f, 0xF6C12C, "1"}, {0.3f, 0.2f, 0xD08A4E, "3"}};
  // All steps share this baseline and differ only in how far they rise above it.
  float floor = o.y + s * 0.4f;
  for (const Step& st : steps) {
    // Centres are 0.3 s apart and each step is 0.3 s wide, so neighbours touch. For s = 100 the
    // middle one spans x from -15 to 15 and y from -2 to 40.
    Box b{o.x + (st.x - 0.15f) * s, floor - st.h * s, o.x + (st.x + 0.15f) * s, floor};
    Vec2 ctr{(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
    Vec2 half{(b.x1 - b.x0) / 2, (b.y1 - b.y0) / 2};
    outlined(c, b, [=](Vec2 p) { return sdRoundRect(p, ctr, half, s * 0.03f); },
             vertical(b, shade(rgb(st.color), 1.2f), shade(rgb(st.color), 0.8f)), outline);
  }
  drawStar(c, o + Vec2{0, -s * 0.2f}, s * 0.16f, rgb(0xF6C12C), outline);
}

void drawSpeaker(Canvas& c, Vec2 o, float s, bool on) {
  float outline = s * 0.035f;
  Vec2 base = o - Vec2{s * 0.14f, 0};
  std::vector<Vec2> cone = {base + Vec2{-s * 0.26f, -s * 0.11f}, base + Vec2{-s * 0.1f, -s * 0.11f}, base + Vec2{s * 0.1f, -s * 0.28f},
                            base + Vec2{s * 0.1f, s * 0.28f},   base + Vec2{-s * 0.1f, s * 0.11f},  base + Vec2{-s * 0.26f, s * 0.11f}};
  outlined(c, boundsOf(cone), [&](Vec2 p) { return sdPolygon(p, cone) - s * 0.02f; }, solid(rgb(0xFFFFFF)), outline);
  Vec2 w = base + Vec2{s * 0.08f, 0};
  if (on) {
    for (int i = 0; i < 2; ++i) {
      // The two sound waves have radii of 0.17 s and 0.31 s around the same point near the cone.
      float r = s * (0.17f + 0.14f * i);
      Box b = grow(around(w, r), s * 0.06f);
      auto arc = [=](Vec2 p) { return sdArc(p, w, r, -0.8f, 0.8f) - s * 0.035f; };
      c.fill(b, [&](Vec2 p) { return arc(p) - outline; }, solid(kInk));
      c.fill(b, arc, solid(rgb(0xFFFFFF)));
    }
  } else {
    Vec2 x = o + Vec2{s * 0.24f, 0};
    // The wider dark cross has to come first to form the rim. A stroke is a full width, so the
    // outline is added twice, once for each side.
    drawCross(c, x, s * 0.42f, kInk, s * 0.1f + 2 * outline);
    drawCross(c, x, s * 0.42f, rgb(0xE53935), s * 0.1f);
  }
}

void drawHouse(Canvas& c, Vec2 o, float s) {
  float outline = s * 0.035f;
  std::vector<Vec2> roof = {o + Vec2{-s * 0.4f, -s * 0.02f}, o + Vec2{0, -s * 0.38f}, o + Vec2{s * 0.4f, -s * 0.02f}};
  Box wallsBox{o.x - s * 0.28f, o.y - s * 0.1f, o.x + s * 0.28f, o.y + s * 0.34f};
  auto walls = [=](Vec2 p) { return sdRoundRect(p, o + Vec2{0, s * 0.12f}, {s * 0.28f, s * 0.22f}, s * 0.03f); };
  outlined(c, wallsBox, walls, solid(rgb(0xFFFFFF)), outline);
  // The roof follows the walls because it overlaps their upper edge and must hide it.
  outlined(c, boundsOf(roof), [&](Vec2 p) { return sdPolygon(p, roof) - s * 0.04f; }, vertical(boundsOf(roof), rgb(0xFF8A50), rgb(0xE0452B)),
           outline);
  // The door ends at 0.34 s, level with the bottom of the walls.
  Box door{o.x - s * 0.08f, o.y + s * 0.12f, o.x + s * 0.08f, o.y + s * 0.34f};
  c.roundRect(door, s * 0.03f, solid(rgb(0x3E7BD6)));
}

}  // namespace gen
