#include "platform/images/portrait_maker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vips/vips.h>
#include <vips/vector.h>  // not in vips.h: vips_vector_set_enabled

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

#include "core/content_file.h"
#include "platform/images/face_finder.h"
#include "platform/images/photo_formats.h"

namespace platform_images {
namespace {

struct Unref {
  void operator()(void* o) const {
    if (o) g_object_unref(o);
  }
};
template <class T>
using Ref = std::unique_ptr<T, Unref>;

// libvips keeps one error buffer for the process: read and cleared under a lock, first line only.
std::string vipsError() {
  static std::mutex lock;
  std::lock_guard<std::mutex> hold(lock);
  std::string text = vips_error_buffer();
  vips_error_clear();
  if (const std::size_t nl = text.find('\n'); nl != std::string::npos) text.resize(nl);
  return text.empty() ? "the decoder gives no reason" : text;
}

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

bool startImages(std::string* why) {
  static const bool started = [] {
    if (VIPS_INIT("pitchquiz") != 0) return false;
    // What goes wrong with a photo is said once, on its entry's line, not as libvips' warnings.
    g_log_set_handler("VIPS", G_LOG_LEVEL_WARNING, [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {},
                      nullptr);
    // The caller runs one photo per core: libvips' own threads would only compete with them.
    vips_concurrency_set(1);
    // Without liborc's generated code: liborc 0.4.33 crashed in its code allocator when fifteen
    // photos' resamplers were compiled at once (a segfault in one run of 1000 photos); its plain
    // C loops cost a tenth more processor time and no wall time on 15 cores.
    vips_vector_set_enabled(FALSE);
    // Every photo is read once: nothing is worth caching.
    vips_cache_set_max(0);
    vips_cache_set_max_mem(0);
    return true;
  }();
  if (!started && why) *why = "cannot start libvips: " + vipsError();
  return started;
}

namespace {

// Opens the photo without trusting it and reads what its header declares, decoding no pixel:
// false, with out.why, when it is no photo to make a portrait of.
bool openPhoto(const std::string& photo, Fd& file, Ref<VipsSource>& source, Portrait& out) {
  auto fail = [&](std::string why) {
    out.why = std::move(why);
    return false;
  };
  // A FIFO, a device, a loop or an oversized file is refused from its status alone...
  const core::ContentFile probe = core::probeContentFile(photo, kMaxPhotoBytes);
  if (!probe.ok()) return fail(probe.fault == core::ContentFile::Fault::missing ? "is missing" : probe.why);
  // ...and looked at again once open, in case it changed in between.
  file.fd = ::open(photo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat st {};
  if (file.fd < 0 || ::fstat(file.fd, &st) != 0) return fail(std::string("cannot be opened: ") + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return fail("is not a regular file");
  if (static_cast<std::size_t>(st.st_size) > kMaxPhotoBytes) return fail("is larger than " + core::byteSize(kMaxPhotoBytes));
  ::fcntl(file.fd, F_SETFL, ::fcntl(file.fd, F_GETFL) & ~O_NONBLOCK);

  char head[32] = {};
  const ssize_t got = ::pread(file.fd, head, sizeof head, 0);
  out.format = std::string(core::pictureFormat(std::string_view(head, got > 0 ? static_cast<std::size_t>(got) : 0)));

  // A PNG's size is in its first chunk: read here, as some decoders refuse a huge one without a word.
  const std::optional<core::PictureSize> pngSize = core::pngSize(std::string_view(head, got > 0 ? static_cast<std::size_t>(got) : 0));
  auto tooLarge = [&](std::uint64_t w, std::uint64_t h) {
    return w > static_cast<std::uint64_t>(kMaxPhotoSide) || h > static_cast<std::uint64_t>(kMaxPhotoSide) || w * h > kMaxPhotoPixels;
  };
  auto sayTooLarge = [&](std::uint64_t w, std::uint64_t h) {
    return fail("the header says " + std::to_string(w) + "x" + std::to_string(h) + ", more than " +
                std::to_string(kMaxPhotoPixels / 1'000'000) + " megapixels");
  };
  if (pngSize && tooLarge(pngSize->width, pngSize->height)) return sayTooLarge(pngSize->width, pngSize->height);

  source.reset(vips_source_new_from_descriptor(file.fd));
  if (!source) return fail("cannot be read: " + vipsError());
  // Beyond JPEG, PNG and WebP, whatever a loader of this libvips reads (HEIF, AVIF, TIFF, GIF...).
  if (out.format != "JPEG" && out.format != "PNG" && out.format != "WebP") {
    const std::string seen = out.format;
    const std::string loader = loaderFormat(vips_foreign_find_load_source(source.get()));
    if (loader.empty()) {
      vipsError();  // "not in a known format", said below in the photo's own words
      return fail(seen.empty() ? "is no picture this tool can read (libvips here has no loader for it)"
                               : "is a " + seen + " picture, which libvips here cannot read");
    }
    out.format = seen.empty() ? loader : seen;  // "AVIF" says more than its loader's "HEIF"
  }
  // The header alone: what it declares is bounded before a pixel is decoded.
  Ref<VipsImage> header(vips_image_new_from_source(source.get(), "", "access", VIPS_ACCESS_SEQUENTIAL, nullptr));
  if (!header) return fail("does not decode (" + out.format + "): " + vipsError());
  out.photoWidth = vips_image_get_width(header.get());
  out.photoHeight = vips_image_get_height(header.get());
  out.bands = vips_image_get_bands(header.get());
  out.sampleBytes = static_cast<int>(vips_format_sizeof(vips_image_get_format(header.get())));
  out.alpha = vips_image_hasalpha(header.get());
  const bool turned = vips_image_get_orientation_swap(header.get());
  out.shownWidth = turned ? out.photoHeight : out.photoWidth;
  out.shownHeight = turned ? out.photoWidth : out.photoHeight;
  if (tooLarge(out.photoWidth, out.photoHeight)) return sayTooLarge(out.photoWidth, out.photoHeight);
  return true;
}

}  // namespace

Portrait readPhotoHeader(const std::string& photo) {
  Portrait out;
  Fd file;
  Ref<VipsSource> source;
  out.ok = openPhoto(photo, file, source, out);
  return out;
}

std::uint64_t decodeCost(const Portrait& header, int width, int height) {
  if (header.photoWidth <= 0 || header.photoHeight <= 0 || width <= 0 || height <= 0) return 0;
  // How many times larger the photo is than the portrait needs, on its tighter side.
  const double larger = std::max(1.0, std::min(double(header.photoWidth) / width, double(header.photoHeight) / height));
  double shrunk = 1;  // what the decoder shrinks by while it loads
  if (header.format == "JPEG")
    shrunk = larger >= 8 ? 8 : larger >= 4 ? 4 : larger >= 2 ? 2 : 1;  // libjpeg's scales
  else if (header.format == "WebP")
    shrunk = larger;
  const double w = header.photoWidth / shrunk, h = header.photoHeight / shrunk;
  const int pixelBytes = std::max(1, header.bands) * (header.alpha ? 4 : std::max(1, header.sampleBytes));
  return static_cast<std::uint64_t>(w * std::min(h, double(kRowsInFlight)) * pixelBytes);
}

namespace {

// The image made 8-bit sRGB (grey, CMYK, 16-bit photos), or null with why.
VipsImage* asSrgb(VipsImage* in, std::string* why) {
  Ref<VipsImage> img(in);
  g_object_ref(in);
  if (vips_image_get_interpretation(img.get()) != VIPS_INTERPRETATION_sRGB ||
      vips_image_get_format(img.get()) != VIPS_FORMAT_UCHAR) {
    VipsImage* srgb = nullptr;
    if (vips_colourspace(img.get(), &srgb, VIPS_INTERPRETATION_sRGB, nullptr) != 0) {
      *why = "cannot be made sRGB: " + vipsError();
      return nullptr;
    }
    img.reset(srgb);
    if (vips_image_get_format(img.get()) != VIPS_FORMAT_UCHAR) {
      VipsImage* bytes = nullptr;
      if (vips_cast_uchar(img.get(), &bytes, nullptr) != 0) {
        *why = "cannot be made 8-bit: " + vipsError();
        return nullptr;
      }
      img.reset(bytes);
    }
  }
  return img.release();
}

// The faces in the photo scaled to the portrait's scale, in its pixels. They are looked for at
// the photo's own size where it was blown up (a detector finds faces in the blur of a blown-up
// photo that are none), and with its shorter side at most 640 pixels and its longer at most 1600
// (a face of a twentieth of it is still some 30 pixels, which the detectors find).
constexpr int kLookShort = 640, kLookLong = 1600;

std::vector<Box> facesIn(VipsImage* scaled, double scale) {
  const int sw = vips_image_get_width(scaled), sh = vips_image_get_height(scaled);
  const double shrink = std::min({1.0, 1.0 / scale, double(kLookShort) / std::min(sw, sh), double(kLookLong) / std::max(sw, sh)});
  Ref<VipsImage> look(scaled);
  g_object_ref(scaled);
  if (shrink < 1) {
    VipsImage* smaller = nullptr;
    if (vips_resize(scaled, &smaller, shrink, nullptr) != 0) {
      vipsError();
      return {};
    }
    look.reset(smaller);
  }
  std::string why;
  Ref<VipsImage> srgb(asSrgb(look.get(), &why));
  if (!srgb) return {};
  if (vips_image_hasalpha(srgb.get())) {
    VipsImage* flat = nullptr;
    VipsArrayDouble* white = vips_array_double_newv(3, 255.0, 255.0, 255.0);
    const int failed = vips_flatten(srgb.get(), &flat, "background", white, nullptr);
    vips_area_unref(VIPS_AREA(white));
    if (failed != 0) return {};
    srgb.reset(flat);
  }
  VipsImage* grey = nullptr;
  if (vips_colourspace(srgb.get(), &grey, VIPS_INTERPRETATION_B_W, nullptr) != 0) return {};
  Ref<VipsImage> g(grey);
  VipsImage* band = nullptr;
  if (vips_extract_band(g.get(), &band, 0, nullptr) != 0) return {};
  g.reset(band);
  VipsImage* bytes = nullptr;
  if (vips_cast_uchar(g.get(), &bytes, nullptr) != 0) return {};
  g.reset(bytes);
  std::size_t size = 0;
  void* pixels = vips_image_write_to_memory(g.get(), &size);
  if (!pixels) {
    vipsError();
    return {};
  }
  std::unique_ptr<void, decltype(&g_free)> owned(pixels, g_free);
  const int w = vips_image_get_width(g.get()), h = vips_image_get_height(g.get());
  std::vector<Box> faces = findFaces(static_cast<const std::uint8_t*>(pixels), w, h, w);
  const double sx = double(sw) / w, sy = double(sh) / h;
  for (Box& f : faces) f = {f.x * sx, f.y * sy, f.w * sx, f.h * sy};
  return faces;
}

// The photo scaled whole to the portrait's scale (the crop's size is known before where it goes),
// decoded once into memory, where faces are looked for and the crop is then cut; null with why.
constexpr std::uint64_t kMaxHeldPixels = 16'000'000;

VipsImage* scaledWhole(VipsSource* source, const Portrait& header, const CropPlan& sizes, int width, int height,
                       const char* failOn, bool* held, std::string* why) {
  VipsImage* raw = nullptr;
  const int scaledWidth = std::max(width, static_cast<int>(std::ceil(header.shownWidth * sizes.scale)));
  if (vips_thumbnail_source(source, &raw, scaledWidth, "height", VIPS_MAX_COORD, "size", VIPS_SIZE_BOTH,
                            "option_string", failOn, nullptr) != 0) {
    *why = "does not decode (" + header.format + "): " + vipsError();
    return nullptr;
  }
  Ref<VipsImage> img(raw);
  int w = vips_image_get_width(img.get()), h = vips_image_get_height(img.get());
  if (w < width || h < height) {  // a pixel short in the rounding of a side
    VipsImage* grown = nullptr;
    if (vips_resize(img.get(), &grown, double(width) / w, "vscale", double(std::max(h, height)) / h, nullptr) != 0) {
      *why = "cannot be scaled: " + vipsError();
      return nullptr;
    }
    img.reset(grown);
  }
  // A panorama of more than 16 megapixels at that scale (a photo 28 times wider than tall) is not
  // held, and not looked at for faces: it is cut as it decodes.
  *held = std::uint64_t(vips_image_get_width(img.get())) * vips_image_get_height(img.get()) <= kMaxHeldPixels;
  if (!*held) return img.release();
  // Decoding happens here: a photo cut short fails now.
  VipsImage* inMemory = vips_image_copy_memory(img.get());
  if (!inMemory) *why = "does not decode (" + header.format + "): " + vipsError();
  return inMemory;
}

// The plan's crop of the scaled photo, exactly width x height; null with why.
VipsImage* cutAsPlanned(VipsImage* scaled, const Portrait& header, const CropPlan& plan, int width, int height,
                        std::string* why) {
  const int w = vips_image_get_width(scaled), h = vips_image_get_height(scaled);
  const double sx = double(w) / header.shownWidth, sy = double(h) / header.shownHeight;
  const int left = std::clamp(static_cast<int>(std::lround(plan.crop.x * sx)), 0, std::max(0, w - width));
  const int top = std::clamp(static_cast<int>(std::lround(plan.crop.y * sy)), 0, std::max(0, h - height));
  VipsImage* cut = nullptr;
  if (vips_extract_area(scaled, &cut, left, top, std::min(width, w), std::min(height, h), nullptr) != 0) {
    *why = "cannot be cropped: " + vipsError();
    return nullptr;
  }
  return cut;
}

// A small JPEG of the portrait (from its PNG: the pipeline that made it reads its photo once), on
// the game's green where it is transparent.
std::string previewOf(const void* png, std::size_t pngSize, int previewWidth) {
  VipsImage* raw = nullptr;
  if (vips_thumbnail_buffer(const_cast<void*>(png), pngSize, &raw, previewWidth, nullptr) != 0) {
    vipsError();
    return {};
  }
  Ref<VipsImage> img(raw);
  if (vips_image_hasalpha(img.get())) {
    VipsImage* flat = nullptr;
    VipsArrayDouble* green = vips_array_double_newv(3, 11.0, 61.0, 30.0);
    const int failed = vips_flatten(img.get(), &flat, "background", green, nullptr);
    vips_area_unref(VIPS_AREA(green));
    if (failed != 0) return {};
    img.reset(flat);
  }
  void* jpeg = nullptr;
  std::size_t size = 0;
  if (vips_jpegsave_buffer(img.get(), &jpeg, &size, "Q", 80, "strip", TRUE, nullptr) != 0) {
    vipsError();
    return {};
  }
  std::string out(static_cast<const char*>(jpeg), size);
  g_free(jpeg);
  return out;
}

}  // namespace

Portrait makePortrait(const std::string& photo, const std::string& outFile, int width, int height,
                      const CropRequest& request) {
  Portrait out;
  auto fail = [&](std::string why) {
    out.why = std::move(why);
    return out;
  };
  Fd file;
  Ref<VipsSource> source;  // the header's, read on from there
  if (!openPhoto(photo, file, source, out)) return out;
  // Given to the loader: thumbnail's own fail_on does not reach it here. A JPEG whose data ends
  // before the rows its header declares is only a warning to libjpeg, which fills the rest with
  // grey. Its warnings are nearly all of corrupt or missing data (an unknown JFIF revision is a
  // rare other one), so a JPEG fails on any. libpng's warnings are mostly of metadata (an sRGB
  // profile it knows to be wrong), and a PNG cut short is an error already: a PNG fails on errors.
  const char* failOn = out.format == "JPEG" ? "fail_on=warning" : "fail_on=error";
  Ref<VipsImage> thumb;
  if (!request.focus && (request.rule == CropRule::centre || request.rule == CropRule::attention)) {
    out.plan = planCrop(out.shownWidth, out.shownHeight, width, height, request.rule, {}, std::nullopt);
    VipsImage* raw = nullptr;
    if (vips_thumbnail_source(source.get(), &raw, width, "height", height, "crop",
                              out.plan.how == "centre" ? VIPS_INTERESTING_CENTRE : VIPS_INTERESTING_ATTENTION, "size",
                              VIPS_SIZE_BOTH, "option_string", failOn, nullptr) != 0)
      return fail("does not decode (" + out.format + "): " + vipsError());
    thumb.reset(raw);
  } else {
    std::string why;
    const CropPlan sizes = planCrop(out.shownWidth, out.shownHeight, width, height, CropRule::centre, {}, std::nullopt);
    bool held = false;
    Ref<VipsImage> scaled(scaledWhole(source.get(), out, sizes, width, height, failOn, &held, &why));
    if (!scaled) return fail(why);
    if (held && request.rule == CropRule::face && !request.focus) {
      out.faces = facesIn(scaled.get(), sizes.scale);
      const double sx = double(out.shownWidth) / vips_image_get_width(scaled.get()),
                   sy = double(out.shownHeight) / vips_image_get_height(scaled.get());
      for (Box& f : out.faces) f = {f.x * sx, f.y * sy, f.w * sx, f.h * sy};
    }
    out.plan = planCrop(out.shownWidth, out.shownHeight, width, height, request.rule, out.faces, request.focus);
    thumb.reset(cutAsPlanned(scaled.get(), out, out.plan, width, height, &why));
    if (!thumb) return fail(why);
  }
  // Grey, CMYK or 16-bit photos become 8-bit sRGB, as every portrait of a pack is.
  {
    std::string why;
    VipsImage* srgb = asSrgb(thumb.get(), &why);
    if (!srgb) return fail(why);
    thumb.reset(srgb);
  }
  void* png = nullptr;
  std::size_t size = 0;
  // Decoding happens here, as the pipeline runs: a photo cut short fails now.
  // Light deflate with every row filter tried: smaller than the default (level 6, no filter) at
  // two thirds of its time (measured on 468x585 portraits: 340 KiB in 14 ms against 515 KiB in 18 ms).
  if (vips_pngsave_buffer(thumb.get(), &png, &size, "compression", 1, "filter", VIPS_FOREIGN_PNG_FILTER_ALL, "strip",
                          TRUE, nullptr) != 0)
    return fail("does not decode (" + out.format + "): " + vipsError());
  std::unique_ptr<void, decltype(&g_free)> owned(png, g_free);
  if (request.previewWidth > 0) out.preview = previewOf(png, size, request.previewWidth);

  const std::string partial = outFile + ".part";
  std::FILE* f = std::fopen(partial.c_str(), "wb");
  if (!f) return fail("cannot write " + partial + ": " + std::strerror(errno));
  const bool written = std::fwrite(png, 1, size, f) == size;
  if (std::fclose(f) != 0 || !written || std::rename(partial.c_str(), outFile.c_str()) != 0) {
    std::remove(partial.c_str());
    return fail("cannot write " + outFile + ": " + std::strerror(errno));
  }
  out.ok = true;
  return out;
}

}  // namespace platform_images
