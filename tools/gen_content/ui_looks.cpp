#include "tools/gen_content/ui_looks.h"

#include <cmath>

#include "tools/gen_content/glyphs.h"

namespace gen {
namespace {

// The face fades from top to bottom inside an edge of the border colour. In photoFrame the bottom
// colour also fills the badge, which ties the badge to the state being shown.
struct Scheme {
  Color top, bottom, border;
};
const Scheme kNeutral{rgb(0xFFFFFF), rgb(0xDCE3EA), rgb(0x2B3440)};
const Scheme kWrong{rgb(0xF0625D), rgb(0xC62828), rgb(0x6E1212)};
const Scheme kCorrect{rgb(0x5CC462), rgb(0x2E7D32), rgb(0x164A1B)};
const Scheme kHighlight{rgb(0xFFDA5C), rgb(0xFF9100), rgb(0x7A4300)};
const Scheme kHint{rgb(0x8E6CE0), rgb(0x3F4BB8), rgb(0x1E1F5E)};
const Scheme kMenu{rgb(0x3ED9A6), rgb(0x12876A), rgb(0x0A4536)};

// A glossy rounded button filling the canvas, with room for its drop shadow.
void drawButtonBody(Canvas& c, const Scheme& s, float radius) {
  const float w = c.width(), h = c.height();
  // The lower margin is larger because the shadow sits 6 px further down. On a 150 px high button
  // the body spans y 5 to 137 and the shadow shape ends at 143.
  Box outer{8, 5, w - 8, h - 13};
  Vec2 ctr{(outer.x0 + outer.x1) / 2, (outer.y0 + outer.y1) / 2};
  Vec2 half{(outer.x1 - outer.x0) / 2, (outer.y1 - outer.y0) / 2};
  c.fill(grow(outer, 8), [=](Vec2 p) { return sdRoundRect(p, ctr + Vec2{0, 6}, half, radius); }, solid(Color{0, 0, 0, 0.35f}), 10);
  c.fill(outer, [=](Vec2 p) { return sdRoundRect(p, ctr, half, radius); }, solid(s.border));
  // Taking the border width off the corner radius as well as the half size keeps the border even
  // around the corners: radius 38 becomes 32 inside.
  const float bw = 6;
  Vec2 in{half.x - bw, half.y - bw};
  c.fill(outer, [=](Vec2 p) { return sdRoundRect(p, ctr, in, radius - bw); }, vertical(outer, s.top, s.bottom));
  // Gloss over the upper half and a darker lip along the bottom.
  Box gloss{outer.x0 + 14, outer.y0 + 10, outer.x1 - 14, ctr.y};
  Vec2 gc{(gloss.x0 + gloss.x1) / 2, (gloss.y0 + gloss.y1) / 2}, gh{(gloss.x1 - gloss.x0) / 2, (gloss.y1 - gloss.y0) / 2};
  // The corner radius may not exceed half the gloss height. The 160 px high menu button would ask
  // for 48 - 14 = 34, but its gloss is 61 px high, so 30.5 is used.
  c.fill(gloss, [=](Vec2 p) { return sdRoundRect(p, gc, gh, std::min(radius - 14, gh.y)); },
         vertical(gloss, Color{1, 1, 1, 0.45f}, Color{1, 1, 1, 0.08f}));
  c.fill(outer, [=](Vec2 p) { return std::max(sdRoundRect(p, ctr, in, radius - bw), ctr.y + half.y - bw - 8 - p.y); },
         solid(Color{0, 0, 0, 0.12f}));
}

enum class Mark { None, Tick, Cross };

Canvas answerButton(const Scheme& s, Mark mark) {
  Canvas c(900, 150);
  drawButtonBody(c, s, 38);
  // The badge keeps clear of the label, which starts 128 px in: a long name shrinks to fill it.
  Vec2 at{62, 66};
  if (mark == Mark::Tick) {
    drawBadge(c, at, 35, rgb(0xFFFFFF));
    drawTick(c, at, 44, rgb(0x2E7D32), 10);
  } else if (mark == Mark::Cross) {
    drawBadge(c, at, 35, rgb(0xFFFFFF));
    drawCross(c, at, 44, rgb(0xC62828), 10);
  }
  return c;
}

Canvas photoFrame(const Scheme& s, Mark mark, bool hint) {
  Canvas c(440, 540);
  const Vec2 ctr{220, 270};
  // The outer half size leaves 8 px free on each side for the shadow. The hole measures 352x442,
  // so the ring covers 4 px of a centred photo on each side and hides its edge.
  const Vec2 outer{212, 262}, inner{176, 221};  // the inner hole is a little inside a 360x450 photo
  auto ring = [=](Vec2 p) { return std::max(sdRoundRect(p, ctr, outer, 34), -sdRoundRect(p, ctr, inner, 16)); };
  c.fill({0, 0, 440, 540}, [=](Vec2 p) {
    return std::max(sdRoundRect(p, ctr + Vec2{0, 5}, outer, 34), -sdRoundRect(p, ctr, inner, 16));
  }, solid(Color{0, 0, 0, 0.4f}), 10);
  c.fill({0, 0, 440, 540}, ring, solid(s.border));
  // The face is the ring pulled in by 5 px on both edges, which leaves the border colour showing
  // along the outside and around the hole. The radii change by the same 5 px, 34 to 29 and 16 to
  // 21, so the corners stay parallel.
  auto face = [=](Vec2 p) { return std::max(sdRoundRect(p, ctr, outer - Vec2{5, 5}, 29), -sdRoundRect(p, ctr, inner + Vec2{5, 5}, 21)); };
  c.fill({0, 0, 440, 540}, face, linear({0, 0}, shade(s.top, 1.1f), {440, 540}, s.bottom));
  // A bevel: light on the upper edge of the ring, and a thin dark line around the photo.
  c.fill({0, 0, 440, 140}, face, linear({0, 8}, Color{1, 1, 1, 0.3f}, {0, 140}, Color{1, 1, 1, 0}));
  // This is negative for distances from 0 to 3, giving a 3 px line that starts at the edge of the
  // hole and lies on the ring, not on the photo.
  c.fill({0, 0, 440, 540}, [=](Vec2 p) { return std::fabs(sdRoundRect(p, ctr, inner, 16) - 1.5f) - 1.5f; },
         solid(withAlpha(s.border, 0.9f)));
  Vec2 badge{384, 58};
  // The corner holds one badge, and a tick or cross takes precedence over the hint.
  if (mark == Mark::Tick) {
    drawBadge(c, badge, 46, s.bottom);
    drawTick(c, badge, 56, rgb(0xFFFFFF), 12);
  } else if (mark == Mark::Cross) {
    drawBadge(c, badge, 46, s.bottom);
    drawCross(c, badge, 56, rgb(0xFFFFFF), 12);
  } else if (hint) {
    drawBadge(c, badge, 46, s.bottom);
    drawBulb(c, badge + Vec2{0, 2}, 74);
  }
  return c;
}

Canvas panel() {
  Canvas c(1000, 1200);
  const Vec2 ctr{500, 600}, half{496, 596};
  c.fill({0, 0, 1000, 1200}, [=](Vec2 p) { return sdRoundRect(p, ctr, half, 48); },
         linear({0, 0}, rgb(0x1A2638), {0, 1200}, rgb(0x0A111C)));  // opaque: nothing shows through a card
  // Distances from -5 to -1 pass, so the light line is 4 px wide and begins 1 px inside the card's
  // edge.
  c.fill({0, 0, 1000, 1200}, [=](Vec2 p) { return std::fabs(sdRoundRect(p, ctr, half, 48) + 3) - 2; },
         linear({0, 0}, rgb(0xFFFFFF, 0.35f), {0, 1200}, rgb(0xFFFFFF, 0.12f)));
  // The sheen is cut at y 200, exactly where its gradient reaches zero, so no seam shows.
  c.fill({0, 0, 1000, 240}, [=](Vec2 p) { return std::max(sdRoundRect(p, ctr, half - Vec2{10, 10}, 40), p.y - 200); },
         linear({0, 10}, rgb(0xFFFFFF, 0.07f), {0, 200}, rgb(0xFFFFFF, 0)));
  return c;
}

Canvas menuButton(int w, int h, float radius) {
  Canvas c(w, h);
  drawButtonBody(c, kMenu, radius);
  return c;
}

// Each pixel the average of a 2x2 block (the canvas's sides are even).
Canvas halfSize(const Canvas& full) {
  Canvas half(full.width() / 2, full.height() / 2);
  const auto& px = full.pixels();
  const std::size_t stride = static_cast<std::size_t>(full.width()) * 4;
  for (int y = 0; y < half.height(); ++y)
    for (int x = 0; x < half.width(); ++x) {
      // Index of the block's top left byte; the other three pixels lie one pixel right, one row
      // down, and both.
      const std::size_t at = static_cast<std::size_t>(2 * y) * stride + static_cast<std::size_t>(2 * x) * 4;
      float sum[4] = {};
      for (std::size_t o : {at, at + 4, at + stride, at + stride + 4})
        for (int k = 0; k < 4; ++k) sum[k] += px[o + k];
      // 1020 is 4 x 255, turning the sum of four bytes into an average from 0 to 1. Colours are
      // not weighted by alpha here, so the four pixels need equal alpha for a true average; shrink
      // handles mixed alpha.
      half.blend(x, y, Color{sum[0] / 1020.0f, sum[1] / 1020.0f, sum[2] / 1020.0f, 1.0f}, sum[3] / 1020.0f);
    }
  return half;
}

// An area average down to size x size: each target pixel takes the source pixels whose centres
// fall in it, their colours weighted by their alpha (the pixels hold straight alpha).
Canvas shrink(const Canvas& full, int size) {
  Canvas out(size, size);
  const auto& px = full.pixels();
  // The ratios need not be whole: 600 px to 256 gives 2.34375 source pixels per target pixel.
  const double sx = double(full.width()) / size, sy = double(full.height()) / size;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      double sum[4] = {};
      int n = 0;
      // A range ends where the next one begins, so no source pixel is skipped or counted twice. At
      // a ratio of 2.34375 target row 0 takes source rows 0 and 1, and row 1 takes rows 2 to 4.
      for (int v = int(std::ceil(y * sy - 0.5)); v < int(std::ceil((y + 1) * sy - 0.5)); ++v)
        for (int u = int(std::ceil(x * sx - 0.5)); u < int(std::ceil((x + 1) * sx - 0.5)); ++u, ++n) {
          const std::size_t at = (static_cast<std::size_t>(v) * full.width() + u) * 4;
          const double a = px[at + 3];
          for (int k = 0; k < 3; ++k) sum[k] += px[at + k] * a;
          sum[3] += a;
        }
      // Fully clear blocks would divide by zero below, and n is zero when a target pixel catches
      // no source centre, as can happen when enlarging.
      if (n == 0 || sum[3] <= 0) continue;
      // Colour is divided by the summed alpha, but alpha by the pixel count. One opaque red pixel
      // among three clear ones gives pure red at a quarter alpha, so clear pixels do not darken
      // the edges.
      out.blend(x, y, Color{float(sum[0] / sum[3] / 255), float(sum[1] / sum[3] / 255), float(sum[2] / sum[3] / 255), 1.0f},
                float(sum[3] / (255.0 * n)));
    }
  return out;
}

Canvas background() {
  const int w = 1080, h = 1920;
  Canvas c(w, h);
  c.paintBox({0, 0, float(w), float(h)}, [](Vec2 p) {
    Color col = mix(rgb(0x2F9A45), rgb(0x17602A), p.y / 1920.0f);
    if (int(p.y / 160) % 2) col = shade(col, 0.93f);  // mowing stripes
    // Darkening grows with the squared distance from the middle. The factor is 1 at the centre and
    // about 0.48 in the corners, where the squares add up to roughly 0.50 + 0.64.
    float dx = (p.x - 540) / 760.0f, dy = (p.y - 960) / 1200.0f;
    return shade(col, 1.0f - 0.45f * (dx * dx + dy * dy));
  });
  const Color line = rgb(0xFFFFFF, 0.16f);
  const float t = 3;  // half the line width
  // Taking the absolute distance turns a filled shape into its outline, t to either side of the
  // edge. The box grows by a little more than t so the outer half of the line is not cut off.
  auto stroke = [&](Box b, auto sdf) { c.fill(grow(b, t + 2), [&](Vec2 p) { return std::fabs(sdf(p)) - t; }, solid(line)); };
  auto rect = [](Box b) {
    Vec2 ctr{(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2}, half{(b.x1 - b.x0) / 2, (b.y1 - b.y0) / 2};
    return [=](Vec2 p) { return sdRoundRect(p, ctr, half, 0); };
  };
  stroke({40, 40, 1040, 1880}, rect({40, 40, 1040, 1880}));
  // The distance describes an endless horizontal line; its length comes from the box alone.
  stroke({40, 957, 1040, 963}, [](Vec2 p) { return p.y - 960; });
  stroke(around({540, 960}, 190), [](Vec2 p) { return sdCircle(p, {540, 960}, 190); });
  c.circle({540, 960}, 9, solid(line));
  for (int end = 0; end < 2; ++end) {
    // The far half of the pitch is the near half mirrored about y 960, so both ends share one set
    // of measurements.
    auto flip = [end](float y) { return end ? 1920 - y : y; };
    // Mirroring swaps upper and lower: 40 and 370 become 1880 and 1550. The min and max put them
    // back in order for the box.
    Box box{210, std::min(flip(40), flip(370)), 870, std::max(flip(40), flip(370))};
    Box small{370, std::min(flip(40), flip(150)), 710, std::max(flip(40), flip(150))};
    stroke(box, rect(box));
    stroke(small, rect(small));
    Vec2 spot{540, flip(260)};
    c.circle(spot, 7, solid(line));
    float edge = flip(370);
    // The circle reaches 150 px from the spot, 40 px beyond the box edge that is 110 px away. The
    // side to keep is below the edge at the top end and above it at the bottom end, hence the two
    // signs.
    stroke(around(spot, 150), [=](Vec2 p) {
      return std::max(sdCircle(p, spot, 150), end ? p.y - edge : edge - p.y);  // the arc outside the box
    });
  }
  // Stored at half size: it is a soft gradient with faint lines, and the first frame of every
  // launch waits for it to be decoded, which at full size takes several times as long.
  return halfSize(c);
}

Canvas logo() {
  Canvas c(600, 600);
  const Vec2 o{300, 300};
  c.circle(o + Vec2{0, 8}, 286, solid(Color{0, 0, 0, 0.4f}), 16);
  c.circle(o, 284, linear({0, 20}, rgb(0xFFE07A), {0, 580}, rgb(0xC98A0C)));
  c.circle(o, 262, linear({0, 40}, rgb(0x1F3F8C), {0, 560}, rgb(0x0B1638)));
  // Grass across the lower part of the emblem, with a white arc.
  c.fill(around(o, 262), [=](Vec2 p) { return std::max(sdCircle(p, o, 262), 392 - p.y); },
         linear({0, 392}, rgb(0x39A84B), {0, 560}, rgb(0x1C6B2A)));
  // The line follows an ellipse, 3 px to each side, and is clipped to radius 258 to stay off the
  // gold rim. The ellipse's leftmost point, (100, 470), is about 262 px from the centre and so is
  // cut away.
  c.fill(around(o, 262), [=](Vec2 p) { return std::max(std::fabs(sdEllipse(p, {300, 470}, 200, 50)) - 3, sdCircle(p, o, 258)); },
         solid(Color{1, 1, 1, 0.6f}));
  c.fill(around(o, 262), [=](Vec2 p) { return std::fabs(sdCircle(p, o, 250)) - 2.5f; }, solid(Color{1, 1, 1, 0.5f}));
  // A tilted photo frame with a player's silhouette.
  const float tilt = -0.14f;
  const Vec2 fc{280, 270};
  // Turning the sample point back by the tilt lets the shapes below be written upright around fc.
  // A shape tested with p instead of local(p) would not lean with the frame.
  auto local = [=](Vec2 p) { return fc + rotate(p - fc, -tilt); };
  // Tilted, the 105 by 130 half frame reaches about 122 px sideways and 143 px up and down, so 150
  // leaves room for it.
  Box fb = around(fc, 150);
  c.fill(fb, [&](Vec2 p) { return sdRoundRect(local(p), fc + Vec2{0, 8}, {105, 130}, 20); }, solid(Color{0, 0, 0, 0.45f}), 14);
  c.fill(fb, [&](Vec2 p) { return sdRoundRect(local(p), fc, {105, 130}, 20); }, solid(rgb(0xFFFFFF)));
  // The gradient uses the turned point too, so it leans with the photo. It runs over y 160 to 380,
  // the photo's full height of 110 px either side of fc.
  c.fill(fb, [&](Vec2 p) { return sdRoundRect(local(p), fc, {86, 110}, 10); },
         [&](Vec2 p) { return mix(rgb(0x5AA9E6), rgb(0x1E4E8C), clamp01((local(p).y - 160) / 220)); });
  // The min joins head and shoulders into one silhouette, and the max clips it to the photo, since
  // the shoulder ellipse extends below the photo's lower edge.
  c.fill(fb, [&](Vec2 p) {
    Vec2 q = local(p);
    float head = sdEllipse(q, fc + Vec2{0, -30}, 34, 42);
    float body = sdEllipse(q, fc + Vec2{0, 95}, 78, 70);
    return std::max(std::min(head, body), sdRoundRect(q, fc, {86, 110}, 10));
  }, solid(rgb(0x0E1A33)));
  // Three stars on top, the ball in front, and a tick badge.
  for (int i = -1; i <= 1; ++i) drawStar(c, {300.0f + i * 70, 82.0f + std::fabs(float(i)) * 16}, i ? 26.0f : 32.0f, rgb(0xFFD54F), 5);
  drawBall(c, {400, 400}, 96);
  drawBadge(c, {175, 395}, 50, rgb(0x2E7D32));
  drawTick(c, {175, 395}, 60, rgb(0xFFFFFF), 13);
  return c;
}

// The menu's moving bumper: a glossy amber pill with dark chevrons, 80x40 on the canvas.
Canvas mover() {
  Canvas c(160, 80);
  // A corner radius equal to the half height of 30 makes the ends full half circles. The centre
  // lies 2 px above the middle to leave room for the shadow, which ends at y 72.
  const Vec2 ctr{80, 38}, half{74, 30};
  c.fill({0, 0, 160, 80}, [=](Vec2 p) { return sdRoundRect(p, ctr + Vec2{0, 4}, half, 30); }, solid(Color{0, 0, 0, 0.35f}), 6);
  c.fill({0, 0, 160, 80}, [=](Vec2 p) { return sdRoundRect(p, ctr, half, 30); }, solid(rgb(0x5A3A00)));
  auto face = [=](Vec2 p) { return sdRoundRect(p, ctr, half - Vec2{5, 5}, 25); };
  c.fill({0, 0, 160, 80}, face, vertical({0, 8, 0, 68}, rgb(0xFFE27A), rgb(0xF29A0E)));
  for (int i = 0; i < 4; ++i) {  // chevrons, the way it moves
    // The points sit on the centre line at x 38, 66, 94 and 122.
    const float x = 38.0f + i * 28;
    // The arms trail to the left as they leave the centre line, so the chevrons point right: 20 px
    // above or below it they are 12 px back. Intersecting with face keeps the outer ones inside
    // the pill.
    c.fill({0, 0, 160, 80}, [=](Vec2 p) { return std::max(face(p), std::fabs(std::fabs(p.y - ctr.y) * 0.6f + p.x - x) - 5); },
           solid(rgb(0x5A3A00, 0.55f)));
  }
  // The inset pill spans y 20 to 56, and the second term keeps only the part above y 34 as a
  // highlight.
  c.fill({0, 0, 160, 40}, [=](Vec2 p) { return std::max(sdRoundRect(p, ctr, half - Vec2{14, 12}, 18), p.y - ctr.y + 4); },
         solid(Color{1, 1, 1, 0.35f}));
  return c;
}

// Golden rays behind the winner's trophy, fading out from the centre.
Canvas winnerRays() {
  Canvas c(1000, 1000);
  const Vec2 o{500, 500};
  for (int i = 0; i < 18; ++i) {
    // The step of 0.349 is one eighteenth of a full turn in radians. A ray is 0.17 wide, about
    // half a step, so rays and gaps are nearly equal.
    const float a = i * 0.349f;
    // The triangles extend to 520 px while the colour fades out at 500. Even the middle of the
    // straight outer side is about 518 px out, so that side is never visible.
    c.polygon({o, o + Vec2{520 * std::cos(a), 520 * std::sin(a)}, o + Vec2{520 * std::cos(a + 0.17f), 520 * std::sin(a + 0.17f)}},
              radial(o, 500, rgb(0xFFE27A, 0.55f), rgb(0xFFE27A, 0)));
  }
  c.circle(o, 300, radial(o, 300, rgb(0xFFF6C8, 0.5f), rgb(0xFFF6C8, 0)));
  return c;
}

// A piece of the winner's confetti: a star or a disc.
Canvas confetti(Color col, bool star) {
  Canvas c(64, 64);
  if (star) {
    drawStar(c, {32, 34}, 28, col, 3);
  } else {
    c.circle({32, 33}, 26, solid(Color{0, 0, 0, 0.3f}), 4);
    // The gradient's centre is up and to the left of the disc's, which makes the flat disc look
    // lit from that side.
    c.circle({32, 32}, 25, radial({24, 22}, 34, shade(col, 1.3f), col));
  }
  return c;
}

// Adapts a function that draws on a canvas to the signature a Look needs, supplying a clear
// 160x160 canvas. The function is captured by value, so it outlives the call that built the list.
template <class F>
std::function<Canvas(const Font&)> icon(F drawGlyph) {
  return [drawGlyph](const Font&) {
    Canvas c(160, 160);
    drawGlyph(c);
    return c;
  };
}

// The icon a phone cuts to its own shape (a circle, a rounded square): the whole square is the
// page's dark green, and the emblem stays inside the middle circle of 80 % of the side that every
// such shape keeps.
Canvas maskable(int size) {
  Canvas out(size, size, rgb(0x0B3D20));
  const int inner = size * 13 / 16;  // the emblem's circle (572 of the logo's 600) then spans 77 %
  const Canvas emblem = shrink(logo(), inner);
  const auto& px = emblem.pixels();
  const int at = (size - inner) / 2;
  for (int y = 0; y < inner; ++y)
    for (int x = 0; x < inner; ++x) {
      const uint8_t* p = &px[(static_cast<std::size_t>(y) * inner + x) * 4];
      out.blend(at + x, at + y, Color{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f}, p[3] / 255.0f);
    }
  return out;
}

}  // namespace

const std::vector<Look>& appIcons() {
  static const std::vector<Look> all = [] {
    std::vector<Look> icons;
    for (int size : {32, 48, 64, 128, 256, 512})
      icons.push_back({std::to_string(size) + ".png", [size](const Font&) { return shrink(logo(), size); }});
    icons.push_back({"maskable-512.png", [](const Font&) { return maskable(512); }});
    return icons;
  }();
  return all;
}

// The list is built on the first call and lives until the program ends, so the reference stays
// valid. The functions take a font to match the common signature, but none of these pictures uses
// it.
const std::vector<Look>& uiLooks() {
  static const std::vector<Look> all = {
      {"background.png", [](const Font&) { return background(); }},
      {"panel.png", [](const Font&) { return panel(); }},
      {"logo.png", [](const Font&) { return logo(); }},
      {"button_normal.png", [](const Font&) { return answerButton(kNeutral, Mark::None); }},
      {"button_wrong.png", [](const Font&) { return answerButton(kWrong, Mark::Cross); }},
      {"button_correct.png", [](const Font&) { return answerButton(kCorrect, Mark::Tick); }},
      {"button_highlight.png", [](const Font&) { return answerButton(kHighlight, Mark::None); }},
      {"frame_normal.png", [](const Font&) { return photoFrame(kNeutral, Mark::None, false); }},
      {"frame_wrong.png", [](const Font&) { return photoFrame(kWrong, Mark::Cross, false); }},
      {"frame_correct.png", [](const Font&) { return photoFrame(kCorrect, Mark::Tick, false); }},
      {"frame_hint.png", [](const Font&) { return photoFrame(kHint, Mark::None, true); }},
      {"button_menu.png", [](const Font&) { return menuButton(700, 160, 48); }},
      {"button_small.png", [](const Font&) { return menuButton(200, 200, 60); }},
      {"ball.png", [](const Font&) {
         Canvas c(128, 128);
         drawBall(c, {63, 62}, 57);
         return c;
       }},
      {"icon_sound_on.png", icon([](Canvas& c) { drawSpeaker(c, {80, 80}, 140, true); })},
      {"icon_sound_off.png", icon([](Canvas& c) { drawSpeaker(c, {80, 80}, 140, false); })},
      {"icon_leaderboard.png", icon([](Canvas& c) { drawPodium(c, {80, 80}, 140); })},
      {"icon_hint.png", icon([](Canvas& c) { drawBulb(c, {80, 80}, 150); })},
      {"icon_home.png", icon([](Canvas& c) { drawHouse(c, {80, 82}, 140); })},
      {"icon_star.png", icon([](Canvas& c) { drawStar(c, {80, 84}, 68, rgb(0xFFC629), 5); })},
      {"deco_mover.png", [](const Font&) { return mover(); }},
      {"winner_rays.png", [](const Font&) { return winnerRays(); }},
      {"trophy.png", [](const Font&) {
         Canvas c(400, 400);
         drawTrophy(c, {200, 200}, 360);
         return c;
       }},
      {"confetti_gold.png", [](const Font&) { return confetti(rgb(0xFFC629), true); }},
      {"confetti_white.png", [](const Font&) { return confetti(rgb(0xF4F6FA), true); }},
      {"confetti_red.png", [](const Font&) { return confetti(rgb(0xE53935), false); }},
      {"confetti_blue.png", [](const Font&) { return confetti(rgb(0x1E88E5), false); }},
  };
  return all;
}

}  // namespace gen
