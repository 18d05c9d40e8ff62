/*
 * Holds the canvas constructor and the shape helpers too long to be inline: point bounds, arc
 * distance and star corners.
 */
#include "tools/gen_content/canvas.h"

namespace gen {

// Adding 0.5 rounds to the nearest byte, so 0.5 becomes 128. Channels must lie in [0, 1], as
// nothing clamps them.
Canvas::Canvas(int w, int h, Color fill) : w_(w), h_(h), rgba_(static_cast<size_t>(w) * h * 4) {
  uint8_t px[4] = {static_cast<uint8_t>(fill.r * 255 + 0.5f), static_cast<uint8_t>(fill.g * 255 + 0.5f),
                   static_cast<uint8_t>(fill.b * 255 + 0.5f), static_cast<uint8_t>(fill.a * 255 + 0.5f)};
  for (size_t i = 0; i < rgba_.size(); i += 4) std::copy(px, px + 4, &rgba_[i]);
}

// An empty list leaves the box inside out, and Canvas::fill then draws nothing.
Box boundsOf(const std::vector<Vec2>& points) {
  Box b{1e9f, 1e9f, -1e9f, -1e9f};
  for (Vec2 p : points) b = unite(b, around(p, 0));
  return b;
}

float sdArc(Vec2 p, Vec2 c, float r, float a0, float a1) {
  Vec2 q = p - c;
  float a = std::atan2(q.y, q.x);
  // Bring the angle into [a0, a0 + 2 pi).
  const float two_pi = 6.2831853f;
  while (a < a0) a += two_pi;
  while (a >= a0 + two_pi) a -= two_pi;
  // Outside the sweep the nearer end point counts, which gives a thickened arc round caps.
  if (a <= a1) return std::fabs(length(q) - r);
  Vec2 e0 = c + Vec2{std::cos(a0), std::sin(a0)} * r;
  Vec2 e1 = c + Vec2{std::cos(a1), std::sin(a1)} * r;
  return std::min(length(p - e0), length(p - e1));
}

std::vector<Vec2> starPoints(Vec2 c, int n, float outer, float inner, float rotation) {
  std::vector<Vec2> pts;
  // Five points give 10 alternating corners; rotation 0 puts the first straight up.
  bool star = inner != outer;
  int count = star ? n * 2 : n;
  for (int i = 0; i < count; ++i) {
    float r = (star && (i % 2)) ? inner : outer;
    float a = rotation - 1.5707963f + 6.2831853f * i / count;
    pts.push_back(c + Vec2{std::cos(a), std::sin(a)} * r);
  }
  return pts;
}

}  // namespace gen
