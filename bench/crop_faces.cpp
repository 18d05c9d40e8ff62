// How many faces the pack builder's crops keep whole, on real photographs whose faces are known
// (bench/crop_faces.sh runs it).
//
//   crop_faces forms FIXTURE PHOTOS OUT   makes the tall, wide and small forms of each photo of
//                                         the fixture into OUT (<id>.jpg), with OUT/faces.tsv (each
//                                         form's face box) and OUT/roster.csv
//   crop_faces join A B OUT               pictures A and B side by side in OUT
//   crop_faces count OUT [MODEL...]       crops every form of OUT by today's rule (centre), by
//                                         top, attention, and by face with each detector MODEL (a
//                                         cascade's XML file, or FRONTAL+PROFILE); prints, for each,
//                                         the faces kept whole of those that fit in the frame (where
//                                         the portrait was cut found from its pixels), and the
//                                         median time a photo takes
//
// FIXTURE lines: "name file x y w h" (the face box, looked at by hand, in the photo's pixels).
#include <vips/vips.h>

#include <algorithm>
#include <cstdint>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/images/face_finder.h"
#include "platform/images/portrait_crop.h"
#include "platform/images/portrait_maker.h"

namespace fs = std::filesystem;
using platform_images::Box;

namespace {

constexpr int kBoxWidth = 468, kBoxHeight = 585;  // the game scene's photo box

[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "crop_faces: %s: %s\n", what.c_str(), vips_error_buffer());
  std::exit(1);
}

struct Image {
  VipsImage* p = nullptr;
  Image() = default;
  explicit Image(VipsImage* i) : p(i) {}
  Image(const Image&) = delete;
  Image& operator=(Image&& o) {
    std::swap(p, o.p);
    return *this;
  }
  Image(Image&& o) { std::swap(p, o.p); }
  ~Image() {
    if (p) g_object_unref(p);
  }
  int w() const { return vips_image_get_width(p); }
  int h() const { return vips_image_get_height(p); }
};

Image load(const std::string& file) {
  VipsImage* raw = vips_image_new_from_file(file.c_str(), "access", VIPS_ACCESS_RANDOM, nullptr);
  if (!raw) die(file);
  VipsImage* rgb = nullptr;
  if (vips_colourspace(raw, &rgb, VIPS_INTERPRETATION_sRGB, nullptr)) die(file);
  g_object_unref(raw);
  return Image(rgb);
}

Image crop(const Image& in, int x, int y, int w, int h) {
  VipsImage* out = nullptr;
  if (vips_extract_area(in.p, &out, x, y, w, h, nullptr)) die("crop");
  return Image(out);
}

// The photo on a larger canvas, its edge pixels carried on: a tall photo of a person standing, a
// wide one with room beside them.
Image extend(const Image& in, int x, int y, int w, int h) {
  VipsImage* out = nullptr;
  if (vips_embed(in.p, &out, x, y, w, h, "extend", VIPS_EXTEND_COPY, nullptr)) die("extend");
  return Image(out);
}

Image scale(const Image& in, double by) {
  VipsImage* out = nullptr;
  if (vips_resize(in.p, &out, by, nullptr)) die("scale");
  return Image(out);
}

struct Form {
  std::string id, name;
  Box face;
};

void save(const Image& img, const fs::path& dir, int id, const std::string& name, const Box& face,
          std::vector<Form>& forms) {
  const std::string file = (dir / (std::to_string(id) + ".jpg")).string();
  if (vips_image_write_to_file(img.p, file.c_str(), "Q", 92, nullptr)) die(file);
  forms.push_back({std::to_string(id), name + " " + std::to_string(img.w()) + "x" + std::to_string(img.h()), face});
}

int forms(const std::string& fixture, const fs::path& photos, const fs::path& out) {
  fs::create_directories(out);
  std::ifstream in(fixture);
  std::vector<Form> all;
  int id = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    std::string name, file;
    Box b;
    if (!(f >> name >> file >> b.x >> b.y >> b.w >> b.h)) die("a fixture line is not: name file x y w h: " + line);
    const Image photo = load((photos / file).string());
    const int W = photo.w(), H = photo.h();
    const double cx = b.x + b.w / 2, cy = b.y + b.h / 2;
    save(photo, out, ++id, name + " as shipped", b, all);
    // Tall: a strip of the photo's full height around the face, and the photo on a canvas of
    // 2.15 times its height (the face in its top half, as a standing player's).
    {
      const int w = std::min(W, static_cast<int>(H * 0.45));
      const int x = std::clamp(static_cast<int>(cx - w / 2.0), 0, W - w);
      save(crop(photo, x, 0, w, H), out, ++id, name + " tall strip", {b.x - x, b.y, b.w, b.h}, all);
      const Image tall = extend(photo, 0, 0, W, static_cast<int>(H * 2.15));
      save(tall, out, ++id, name + " tall", b, all);
      // The face near a side: the strip cut so the face's edge is a tenth of a face from it.
      const int side = std::clamp(static_cast<int>(b.x - b.w * 0.1), 0, W - w);
      save(crop(photo, side, 0, w, H), out, ++id, name + " tall, face at the left", {b.x - side, b.y, b.w, b.h}, all);
      save(scale(tall, 120.0 / tall.w()), out, ++id, name + " tall, small",
           {b.x * 120.0 / W, b.y * 120.0 / W, b.w * 120.0 / W, b.h * 120.0 / W}, all);
    }
    // Wide: a band of half the width's height around the face, and the photo on a canvas of
    // 2.5 times its width, the photo at its left.
    {
      const int h = std::min(H, static_cast<int>(W * 0.5));
      const int y = std::clamp(static_cast<int>(cy - h / 2.0), 0, H - h);
      save(crop(photo, 0, y, W, h), out, ++id, name + " wide band", {b.x, b.y - y, b.w, b.h}, all);
      save(extend(photo, 0, 0, static_cast<int>(W * 2.5), H), out, ++id, name + " wide", b, all);
    }
    // Small: 120 pixels wide, blown up nearly four times.
    const double s = 120.0 / W;
    save(scale(photo, s), out, ++id, name + " small", {b.x * s, b.y * s, b.w * s, b.h * s}, all);
  }
  std::ofstream faces(out / "faces.tsv"), roster(out / "roster.csv");
  roster << "id,name\n";
  for (const Form& f : all) {
    faces << f.id << "\t" << f.face.x << "\t" << f.face.y << "\t" << f.face.w << "\t" << f.face.h << "\t" << f.name << "\n";
    roster << f.id << ",\"" << f.name << "\"\n";
  }
  std::printf("%zu forms in %s\n", all.size(), out.c_str());
  return 0;
}

std::vector<std::uint8_t> grey(const Image& img) {
  VipsImage *g = nullptr, *b = nullptr, *u = nullptr;
  if (vips_colourspace(img.p, &g, VIPS_INTERPRETATION_B_W, nullptr) || vips_extract_band(g, &b, 0, nullptr) ||
      vips_cast_uchar(b, &u, nullptr))
    die("grey");
  std::size_t size = 0;
  auto* px = static_cast<std::uint8_t*>(vips_image_write_to_memory(u, &size));
  std::vector<std::uint8_t> out(px, px + size);
  g_free(px);
  g_object_unref(u);
  g_object_unref(b);
  g_object_unref(g);
  return out;
}

// The crop of the photo the portrait shows: the photo scaled as the portrait is (the crop's size
// is known: the largest of the box's shape), and the offset along its long side that matches
// the portrait best.
Box cutFrom(const std::string& portraitFile, const std::string& photoFile, Box crop) {
  const Image portrait = load(portraitFile), photo = load(photoFile);
  const double s = kBoxWidth / crop.w;
  const Image scaled = scale(photo, s);
  const std::vector<std::uint8_t> a = grey(scaled), b = grey(portrait);
  const int W = scaled.w(), H = scaled.h(), pw = portrait.w(), ph = portrait.h();
  const bool alongY = H - ph > W - pw;
  const int steps = std::max(0, alongY ? H - ph : W - pw);
  int best = 0;
  double bestDiff = 1e300;
  for (int o = 0; o <= steps; ++o) {
    double diff = 0;
    for (int y = 0; y < ph; y += 3)
      for (int x = 0; x < pw; x += 3) {
        const int sx = std::min(W - 1, x + (alongY ? 0 : o)), sy = std::min(H - 1, y + (alongY ? o : 0));
        diff += std::abs(int(a[std::size_t(sy) * W + sx]) - int(b[std::size_t(y) * pw + x]));
      }
    if (diff < bestDiff) bestDiff = diff, best = o;
  }
  (alongY ? crop.y : crop.x) = best / s;
  (alongY ? crop.x : crop.y) = 0;
  return crop;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

int count(const fs::path& dir, const std::vector<std::string>& models) {
  std::ifstream in(dir / "faces.tsv");
  std::vector<Form> all;
  for (std::string line; std::getline(in, line);) {
    std::istringstream f(line);
    Form form;
    f >> form.id >> form.face.x >> form.face.y >> form.face.w >> form.face.h;
    std::getline(f >> std::ws, form.name);
    all.push_back(form);
  }
  std::string why;
  if (!platform_images::startImages(&why)) die(why);
  const fs::path tmp = fs::temp_directory_path() / "crop_faces_bench.png";
  struct Way {
    std::string label;
    platform_images::CropRule rule;
    std::string model;
  };
  std::vector<Way> ways{{"centre (today's rule)", platform_images::CropRule::centre, ""},
                        {"top", platform_images::CropRule::top, ""},
                        {"attention (libvips')", platform_images::CropRule::attention, ""}};
  // MODEL or MODEL+PROFILE: a frontal detector, and one of faces in profile tried where it finds none.
  for (const std::string& m : models) {
    const std::size_t plus = m.find('+');
    std::string label = fs::path(m.substr(0, plus)).stem().string();
    if (plus != std::string::npos) label += " + " + fs::path(m.substr(plus + 1)).stem().string();
    ways.push_back({"face, " + label, platform_images::CropRule::face, m});
  }
  std::printf("%-62s %5s %5s %6s %8s\n", "rule", "kept", "fit", "found", "ms/photo");
  for (const Way& way : ways) {
    if (!way.model.empty()) {
      const std::size_t plus = way.model.find('+');
      if (!platform_images::useFaceModel(way.model.substr(0, plus), &why) ||
          !platform_images::useProfileModel(plus == std::string::npos ? "" : way.model.substr(plus + 1), &why))
        die(why);
    }
    int kept = 0, fit = 0, found = 0;
    std::vector<double> ms;
    std::string lost;
    for (int round = 0; round < 3; ++round) {
      for (const Form& f : all) {
        const std::string photo = (dir / (f.id + ".jpg")).string();
        const auto t0 = std::chrono::steady_clock::now();
        const platform_images::Portrait p =
            platform_images::makePortrait(photo, tmp.string(), kBoxWidth, kBoxHeight, {way.rule, std::nullopt, 0});
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        if (round > 0) continue;
        if (!p.ok) die(photo + ": " + p.why);
        // Where the portrait was cut, from its pixels: what the pack shows, whatever the plan says
        // (and where libvips' attention cut, which no plan knows).
        const Box c = cutFrom(tmp.string(), photo, p.plan.crop);
        const double room = 1 - 2 * platform_images::kFrameInset;
        if (f.face.w > c.w * room || f.face.h > c.h * room) continue;  // no crop of this shape could keep it
        ++fit;
        found += !p.faces.empty();
        if (platform_images::faceWhole(f.face, c))
          ++kept;
        else
          lost += "    lost: " + f.id + " " + f.name + "\n";
      }
    }
    std::printf("%-62s %5d %5d %6d %8.1f\n", way.label.c_str(), kept, fit, found, median(ms));
    std::fputs(lost.c_str(), stdout);
  }
  fs::remove(tmp);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (VIPS_INIT(argv[0])) die("cannot start libvips");
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "forms" && argc == 5) return forms(argv[2], argv[3], argv[4]);
  if (mode == "join" && argc == 5) {  // two pictures side by side, for a look at both rules at once
    VipsImage* joined = nullptr;
    const Image a = load(argv[2]), b = load(argv[3]);
    if (vips_join(a.p, b.p, &joined, VIPS_DIRECTION_HORIZONTAL, "shim", 24, "expand", TRUE, nullptr)) die("join");
    const Image j(joined);
    if (vips_image_write_to_file(j.p, argv[4], nullptr)) die(argv[4]);
    return 0;
  }
  if (mode == "count" && argc >= 3) return count(argv[2], std::vector<std::string>(argv + 3, argv + argc));
  std::fprintf(stderr, "usage: crop_faces forms FIXTURE PHOTOS OUT | crop_faces count OUT [MODEL...] | crop_faces join A B OUT\n");
  return 64;
}
