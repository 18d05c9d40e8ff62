#pragma once
// An RGBA picture to draw on, with anti-aliased shapes given as signed distance functions:
// every shape is "distance to the edge, negative inside", which makes outlines, soft shadows,
// unions and cut-outs one-liners.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace gen {

struct Vec2 {
  float x = 0, y = 0;
};
inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
inline float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline float length(Vec2 a) { return std::sqrt(dot(a, a)); }
inline Vec2 rotate(Vec2 v, float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Straight (not premultiplied) colour, every channel in [0, 1].
struct Color {
  float r = 0, g = 0, b = 0, a = 0;
};
inline Color rgb(uint32_t hex, float alpha = 1.0f) {
  return {((hex >> 16) & 255) / 255.0f, ((hex >> 8) & 255) / 255.0f, (hex & 255) / 255.0f, alpha};
}
inline Color mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// Darker below 1, lighter above 1 (towards white).
inline Color shade(Color c, float f) {
  if (f <= 1.0f) return {c.r * f, c.g * f, c.b * f, c.a};
  float t = std::min(f - 1.0f, 1.0f);
  return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
}
inline Color withAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }
inline float luminance(Color c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float smoothstep(float e0, float e1, float x) {
  float t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

// An axis-aligned bounding box of a shape, in pixels.
struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
inline Box around(Vec2 c, float rx, float ry) { return {c.x - rx, c.y - ry, c.x + rx, c.y + ry}; }
inline Box around(Vec2 c, float r) { return around(c, r, r); }
inline Box unite(Box a, Box b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}
inline Box grow(Box b, float by) { return {b.x0 - by, b.y0 - by, b.x1 + by, b.y1 + by}; }
Box boundsOf(const std::vector<Vec2>& points);

// Signed distances (negative inside).
inline float sdCircle(Vec2 p, Vec2 c, float r) { return length(p - c) - r; }
inline float sdEllipse(Vec2 p, Vec2 c, float rx, float ry) {
  // First-order approximation: exact on the axes, close enough elsewhere for drawing.
  float x = (p.x - c.x) / rx, y = (p.y - c.y) / ry;
  float k0 = std::sqrt(x * x + y * y);
  if (k0 < 1e-6f) return -std::min(rx, ry);
  float gx = x / rx, gy = y / ry;
  float k1 = std::sqrt(gx * gx + gy * gy);
  return k0 * (k0 - 1.0f) / k1;
}
inline float sdRoundRect(Vec2 p, Vec2 center, Vec2 half, float radius) {
  radius = std::min({radius, half.x, half.y});
  float qx = std::fabs(p.x - center.x) - half.x + radius;
  float qy = std::fabs(p.y - center.y) - half.y + radius;
  float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}
// Distance to a line segment: minus a radius it is a capsule, a thick line with round caps.
inline float sdSegment(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 pa = p - a, ba = b - a;
  float h = clamp01(dot(pa, ba) / std::max(dot(ba, ba), 1e-6f));
  return length(pa - ba * h);
}
// Any simple polygon, convex or not.
inline float sdPolygon(Vec2 p, const std::vector<Vec2>& v) {
  size_t n = v.size();
  float d = dot(p - v[0], p - v[0]);
  float sign = 1.0f;
  for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
    Vec2 e = v[j] - v[i], w = p - v[i];
    float h = clamp01(dot(w, e) / std::max(dot(e, e), 1e-6f));
    Vec2 b = w - e * h;
    d = std::min(d, dot(b, b));
    bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
  }
  return sign * std::sqrt(d);
}
// Distance to a circular arc from angle a0 to a1 (radians, a0 < a1, y pointing down).
float sdArc(Vec2 p, Vec2 c, float r, float a0, float a1);
// A union that melts the two shapes together over k pixels.
inline float smin(float a, float b, float k) {
  float h = clamp01(0.5f + 0.5f * (b - a) / k);
  return b + (a - b) * h - k * h * (1 - h);
}

// A coverage map, e.g. rendered text.
struct Mask {
  int w = 0, h = 0;
  std::vector<uint8_t> alpha;
};

class Canvas {
 public:
  Canvas(int w, int h, Color fill = {});

  int width() const { return w_; }
  int height() const { return h_; }
  const std::vector<uint8_t>& pixels() const { return rgba_; }

  // Source-over of colour c with the given coverage in [0, 1].
  __attribute__((always_inline)) void blend(int x, int y, Color c, float coverage) {
    float sa = c.a * coverage;
    if (sa <= 0.001f) return;
    uint8_t* px = &rgba_[(static_cast<size_t>(y) * w_ + x) * 4];
    if (sa >= 0.999f) {
      px[0] = static_cast<uint8_t>(c.r * 255.0f + 0.5f);
      px[1] = static_cast<uint8_t>(c.g * 255.0f + 0.5f);
      px[2] = static_cast<uint8_t>(c.b * 255.0f + 0.5f);
      px[3] = 255;
      return;
    }
    float s = sa * 255.0f;
    if (px[3] == 255) {  // onto an opaque pixel: no division needed
      float keep = 1.0f - sa;
      px[0] = static_cast<uint8_t>(c.r * s + px[0] * keep + 0.5f);
      px[1] = static_cast<uint8_t>(c.g * s + px[1] * keep + 0.5f);
      px[2] = static_cast<uint8_t>(c.b * s + px[2] * keep + 0.5f);
      return;
    }
    float da = px[3] * (1.0f / 255.0f);
    float keep = da * (1.0f - sa);
    float oa = sa + keep;
    float inv = 1.0f / oa;
    px[0] = static_cast<uint8_t>((c.r * s + px[0] * keep) * inv + 0.5f);
    px[1] = static_cast<uint8_t>((c.g * s + px[1] * keep) * inv + 0.5f);
    px[2] = static_cast<uint8_t>((c.b * s + px[2] * keep) * inv + 0.5f);
    px[3] = static_cast<uint8_t>(oa * 255.0f + 0.5f);
  }

  // Direct access to a row of RGBA pixels, for painting a whole picture quickly.
  uint8_t* row(int y) { return &rgba_[static_cast<size_t>(y) * w_ * 4]; }

  // Fills the shape sdf inside box with paint (a function of the pixel centre giving a Color).
  // soft is the width of the edge in pixels: 1 is a crisp anti-aliased edge, more blurs it
  // (shadows, glows).
  template <class Sdf, class Paint>
  void fill(Box box, Sdf&& sdf, Paint&& paint, float soft = 1.0f) {
    int x0 = std::max(0, static_cast<int>(std::floor(box.x0 - soft)));
    int y0 = std::max(0, static_cast<int>(std::floor(box.y0 - soft)));
    int x1 = std::min(w_, static_cast<int>(std::ceil(box.x1 + soft)));
    int y1 = std::min(h_, static_cast<int>(std::ceil(box.y1 + soft)));
    float inv = 1.0f / soft;
    // The shape is looked at in tiles first: a tile whose centre is far enough from the edge is
    // wholly inside or wholly outside. "Far enough" allows the distance functions to be off by
    // up to a factor of two.
    constexpr int kTile = 8;
    const float reach = 2.0f * 0.7072f * kTile + soft * 0.5f + 1.0f;
    for (int ty = y0; ty < y1; ty += kTile) {
      int tye = std::min(ty + kTile, y1);
      for (int tx = x0; tx < x1; tx += kTile) {
        int txe = std::min(tx + kTile, x1);
        float d = sdf(Vec2{(tx + txe) * 0.5f, (ty + tye) * 0.5f});
        if (d > reach) continue;
        bool inside = d < -reach;
        for (int y = ty; y < tye; ++y) {
          for (int x = tx; x < txe; ++x) {
            Vec2 p{x + 0.5f, y + 0.5f};
            if (inside) {
              blend(x, y, paint(p), 1.0f);
              continue;
            }
            float cov = 0.5f - sdf(p) * inv;
            if (cov <= 0.0f) continue;
            blend(x, y, paint(p), cov > 1.0f ? 1.0f : cov);
          }
        }
      }
    }
  }

  // Paints every pixel of box.
  template <class Paint>
  void paintBox(Box box, Paint&& paint) {
    fill(box, [](Vec2) { return -1e9f; }, paint, 1.0f);
  }

  // Draws a coverage mask with its top-left corner at (x, y).
  template <class Paint>
  void fillMask(const Mask& m, int x, int y, Paint&& paint, float opacity = 1.0f) {
    for (int my = std::max(0, -y); my < m.h && y + my < h_; ++my) {
      for (int mx = std::max(0, -x); mx < m.w && x + mx < w_; ++mx) {
        uint8_t a = m.alpha[static_cast<size_t>(my) * m.w + mx];
        if (a == 0) continue;
        Vec2 p{x + mx + 0.5f, y + my + 0.5f};
        blend(x + mx, y + my, paint(p), a * (1.0f / 255.0f) * opacity);
      }
    }
  }

  template <class Paint>
  void circle(Vec2 c, float r, Paint&& paint, float soft = 1.0f) {
    fill(around(c, r), [=](Vec2 p) { return sdCircle(p, c, r); }, paint, soft);
  }
  template <class Paint>
  void ellipse(Vec2 c, float rx, float ry, Paint&& paint, float soft = 1.0f) {
    fill(around(c, rx, ry), [=](Vec2 p) { return sdEllipse(p, c, rx, ry); }, paint, soft);
  }
  template <class Paint>
  void roundRect(Box b, float radius, Paint&& paint, float soft = 1.0f) {
    Vec2 c{(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2}, half{(b.x1 - b.x0) / 2, (b.y1 - b.y0) / 2};
    fill(b, [=](Vec2 p) { return sdRoundRect(p, c, half, radius); }, paint, soft);
  }
  template <class Paint>
  void capsule(Vec2 a, Vec2 b, float r, Paint&& paint, float soft = 1.0f) {
    fill(grow(unite(around(a, 0), around(b, 0)), r), [=](Vec2 p) { return sdSegment(p, a, b) - r; },
         paint, soft);
  }
  template <class Paint>
  void polygon(const std::vector<Vec2>& pts, Paint&& paint, float soft = 1.0f) {
    fill(boundsOf(pts), [&](Vec2 p) { return sdPolygon(p, pts); }, paint, soft);
  }

 private:
  int w_, h_;
  std::vector<uint8_t> rgba_;
};

// Paints.
inline auto solid(Color c) {
  return [c](Vec2) { return c; };
}
inline auto linear(Vec2 a, Color ca, Vec2 b, Color cb) {
  Vec2 d = b - a;
  float inv = 1.0f / std::max(dot(d, d), 1e-6f);
  return [=](Vec2 p) { return mix(ca, cb, clamp01(dot(p - a, d) * inv)); };
}
inline auto radial(Vec2 c, float r, Color inner, Color outer) {
  return [=](Vec2 p) { return mix(inner, outer, clamp01(length(p - c) / r)); };
}

// A regular star or polygon around c; inner == outer gives a regular polygon with n corners.
std::vector<Vec2> starPoints(Vec2 c, int n, float outer, float inner, float rotation);

}  // namespace gen
