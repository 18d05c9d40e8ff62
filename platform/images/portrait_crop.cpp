#include "platform/images/portrait_crop.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace platform_images {

std::optional<CropRule> parseCropRule(std::string_view text) {
  if (text == "face") return CropRule::face;
  if (text == "top") return CropRule::top;
  if (text == "centre" || text == "center") return CropRule::centre;
  if (text == "attention") return CropRule::attention;
  return std::nullopt;
}

const char* cropRuleName(CropRule rule) {
  switch (rule) {
    case CropRule::face: return "face";
    case CropRule::top: return "top";
    case CropRule::centre: return "centre";
    case CropRule::attention: return "attention";
  }
  return "?";
}

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A fraction from 0 to 1 written plainly ("0.25", ".25", "1"); a comma may stand for the point.
std::optional<double> fraction(std::string_view s) {
  s = trim(s);
  std::string text(s);
  std::replace(text.begin(), text.end(), ',', '.');
  if (text.empty() || text.size() > 12) return std::nullopt;
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || !(v >= 0 && v <= 1)) return std::nullopt;
  return v;
}

}  // namespace

std::optional<Focus> parseFocus(std::string_view text, std::string* why) {
  auto fail = [&](std::string reason) -> std::optional<Focus> {
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  text = trim(text);
  if (text.empty()) return fail("");
  // "0.5;0.2" where the spreadsheet writes decimals with a comma ("0,5;0,2"), else "0.5,0.2".
  const std::size_t cut = text.find(';') != std::string_view::npos ? text.find(';') : text.find(',');
  const std::string shown(text.substr(0, 40));
  if (cut == std::string_view::npos || text.find(text[cut], cut + 1) != std::string_view::npos)
    return fail("the focus \"" + shown + "\" is not x,y (two fractions of the photo, as 0.5,0.2)");
  const auto x = fraction(text.substr(0, cut)), y = fraction(text.substr(cut + 1));
  if (!x || !y)
    return fail("the focus \"" + shown + "\" is not x,y with both from 0 to 1 (fractions of the photo, as 0.5,0.2)");
  return Focus{*x, *y};
}

CropPlan planCrop(int photoWidth, int photoHeight, int boxWidth, int boxHeight, CropRule rule,
                  const std::vector<Box>& faces, const std::optional<Focus>& focus) {
  CropPlan plan;
  const double W = std::max(1, photoWidth), H = std::max(1, photoHeight);
  const double boxShape = double(std::max(1, boxWidth)) / std::max(1, boxHeight);
  // The largest piece of the box's shape: the photo's full height when it is wider than the box, else its full width.
  Box& c = plan.crop;
  if (W / H > boxShape) {
    c.h = H;
    c.w = H * boxShape;
  } else {
    c.w = W;
    c.h = W / boxShape;
  }
  c.x = (W - c.w) / 2;
  c.y = (H - c.h) / 2;
  plan.scale = std::max(1, boxWidth) / c.w;
  plan.dropped = 1 - (c.w * c.h) / (W * H);

  const Box* face = nullptr;
  for (const Box& f : faces)
    if (f.w > 0 && f.h > 0 && (!face || f.w * f.h > face->w * face->h)) face = &f;

  if (focus) {
    plan.how = "focus";
    c.x = focus->x * W - c.w / 2;
    c.y = focus->y * H - c.h / 2;
  } else if (rule == CropRule::face && face) {
    plan.how = "face";
    c.x = face->x + face->w / 2 - c.w / 2;
    c.y = face->y + face->h / 2 - kFaceCentreDown * c.h;
    // A face too low or too near a side for that place is moved in until the frame leaves it
    // whole: its top, and its left, win where it is larger than the crop.
    const double mx = kFrameInset * c.w * 1.5, my = kFrameInset * c.h * 1.5;
    c.x = std::max(c.x, face->right() + mx - c.w);
    c.x = std::min(c.x, face->x - mx);
    c.y = std::max(c.y, face->bottom() + my - c.h);
    c.y = std::min(c.y, face->y - my);
  } else if (rule == CropRule::attention) {
    plan.how = "attention";
  } else if (rule == CropRule::centre) {
    plan.how = "centre";
  } else {  // top, and face with no face found
    plan.how = "top";
    c.y = kTopShare * (H - c.h);
  }
  c.x = std::clamp(c.x, 0.0, W - c.w);
  c.y = std::clamp(c.y, 0.0, H - c.h);
  return plan;
}

std::vector<std::string> cropWarnings(const CropPlan& plan, int photoWidth, int photoHeight, int boxWidth,
                                      int boxHeight) {
  std::vector<std::string> out;
  char line[160];
  if (plan.dropped > kDroppedWarning) {
    std::snprintf(line, sizeof line, "the crop leaves out %.0f %% of the photo (%dx%d for a %dx%d portrait)",
                  plan.dropped * 100, photoWidth, photoHeight, boxWidth, boxHeight);
    out.emplace_back(line);
  }
  if (plan.scale > kUpscaleWarning) {
    std::snprintf(line, sizeof line, "blown up %.3g times (%dx%d to %dx%d): a larger photo would be sharper",
                  plan.scale, photoWidth, photoHeight, boxWidth, boxHeight);
    out.emplace_back(line);
  }
  return out;
}

bool faceWhole(const Box& face, const Box& crop) {
  // What the frame shows of the crop, less half a pixel's rounding.
  const double ix = kFrameInset * crop.w - 0.5, iy = kFrameInset * crop.h - 0.5;
  return face.x >= crop.x + ix && face.y >= crop.y + iy && face.right() <= crop.right() - ix &&
         face.bottom() <= crop.bottom() - iy;
}

}  // namespace platform_images
