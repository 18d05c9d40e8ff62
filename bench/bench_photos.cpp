// Photos for the pack builder's and the content check's benchmarks (bench/make_pack.sh), made
// once into a cache folder: libvips draws them, since thousands of 5000x6000 photos take a while.
//
//   bench_photos mixed DIR N   N photos <id>.jpg / .png / .webp of mixed shapes, 180x240 to
//                              5000x6000, some JPEGs turned by their EXIF orientation
//   bench_photos big DIR N     a pack's players/<id>.png, N pictures of 4096x4096 under 8 MiB
// With a fourth argument FIRST, only ids FIRST..N are made (so several run side by side).
//
// A photo is blurred noise scaled up, with fine grain on top: it compresses as a photograph does
// (a 5000x6000 one is tens of MiB as a PNG), unlike a flat test card.
#include <vips/vips.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct Unref {
  VipsImage* image = nullptr;
  ~Unref() {
    if (image) g_object_unref(image);
  }
};

[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "bench_photos: %s: %s\n", what.c_str(), vips_error_buffer());
  std::exit(1);
}

// Blurred colour noise of w x h, mean grey; `grain` adds fine noise of that sigma.
VipsImage* photo(int w, int h, unsigned seed, double grain, double sigma = 60.0) {
  const int bw = std::max(8, w / 24), bh = std::max(8, h / 24);
  VipsImage* bands[3];
  for (int b = 0; b < 3; ++b)
    if (vips_gaussnoise(&bands[b], bw, bh, "sigma", sigma, "mean", 128.0, "seed", static_cast<int>(seed * 3 + b),
                        nullptr))
      die("noise");
  Unref joined, blurred, big;
  if (vips_bandjoin(bands, &joined.image, 3, nullptr)) die("bandjoin");
  for (VipsImage* b : bands) g_object_unref(b);
  if (vips_gaussblur(joined.image, &blurred.image, 2.0, nullptr)) die("blur");
  if (vips_resize(blurred.image, &big.image, static_cast<double>(w) / bw, "vscale", static_cast<double>(h) / bh,
                  nullptr))
    die("resize");
  VipsImage* out = nullptr;
  if (grain > 0) {
    Unref noise, sum;
    if (vips_gaussnoise(&noise.image, vips_image_get_width(big.image), vips_image_get_height(big.image), "sigma", grain,
                        "mean", 0.0, "seed", static_cast<int>(seed), nullptr))
      die("grain");
    if (vips_add(big.image, noise.image, &sum.image, nullptr)) die("add");
    if (vips_cast_uchar(sum.image, &out, nullptr)) die("cast");
  } else if (vips_cast_uchar(big.image, &out, nullptr)) {
    die("cast");
  }
  if (vips_copy(out, &joined.image, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr)) die("copy");
  g_object_unref(out);
  VipsImage* result = joined.image;
  joined.image = nullptr;
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (VIPS_INIT(argv[0])) die("start");
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: bench_photos mixed|big|wide DIR N [FIRST]\n");
    return 64;
  }
  const std::string mode = argv[1];
  const std::filesystem::path dir = argv[2];
  const int n = std::atoi(argv[3]);
  std::filesystem::create_directories(mode == "big" ? dir / "players" : dir);
  // Shapes of cameras and phones, a few odd ones, and the extremes the issue names.
  const int shapes[][2] = {{180, 240},   {600, 800},   {1200, 1600}, {1920, 1080}, {3000, 4000},
                           {4000, 3000}, {4032, 3024}, {3024, 4032}, {1080, 1080}, {2448, 3264},
                           {5000, 6000}, {800, 600},   {2000, 3000}, {640, 1136},  {4000, 6000}};
  const int orientations[] = {1, 6, 8, 3};
  const int first = argc == 5 ? std::atoi(argv[4]) : 1;
  for (int id = first; id <= n; ++id) {
    if (mode == "wide") {
      // A PNG decoded at its full width, RGBA: the kind that held 4.1 GB fifteen at once. Black
      // compresses to a few KiB.
      Unref black, bytes;
      if (vips_black(&black.image, 14000, 3000, "bands", 4, nullptr) || vips_cast_uchar(black.image, &bytes.image, nullptr))
        die("wide");
      const std::string file = (dir / (std::to_string(id) + ".png")).string();
      if (vips_pngsave(bytes.image, file.c_str(), "compression", 9, nullptr)) die(file);
      continue;
    }
    if (mode == "big") {
      Unref p;
      p.image = photo(4096, 4096, static_cast<unsigned>(id), 0, 45.0);
      const std::string file = (dir / "players" / (std::to_string(id) + ".png")).string();
      if (vips_pngsave(p.image, file.c_str(), "compression", 6, nullptr)) die(file);
      continue;
    }
    const auto& shape = shapes[(id * 7) % std::size(shapes)];
    const int kind = id % 10;  // 6 of 10 JPEG, 2 PNG, 2 WebP
    Unref p;
    p.image = photo(shape[0], shape[1], static_cast<unsigned>(id), 6.0);
    const std::string base = (dir / std::to_string(id)).string();
    int failed = 0;
    if (kind < 6) {
      vips_image_set_int(p.image, VIPS_META_ORIENTATION, orientations[id % 4]);
      failed = vips_jpegsave(p.image, (base + ".jpg").c_str(), "Q", 90, nullptr);
    } else if (kind < 8) {
      failed = vips_pngsave(p.image, (base + ".png").c_str(), "compression", 6, nullptr);
    } else {
      failed = vips_webpsave(p.image, (base + ".webp").c_str(), "Q", 85, nullptr);
    }
    if (failed) die(base);
  }
  return 0;
}
