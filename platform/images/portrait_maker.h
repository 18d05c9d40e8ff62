#pragma once
// Portraits made from a publisher's photos with libvips: any JPEG, PNG or WebP, of any size,
// turned the right way up (its EXIF orientation), cropped to the photo box's shape where a rule
// says (platform/images/portrait_crop.h: around the face found, the top of a tall photo, the
// centre, a focus given) and scaled to the box's size, as a PNG of at most a few hundred KiB. JPEG and WebP are
// shrunk while they load, so a 5000x6000 photo never sits in memory whole.
//
// The photo is a file the game does not control: it must be a regular file (after symlinks) of
// bounded size, opened without blocking (a FIFO or a device is refused unread), with at most
// kMaxPhotoPixels declared in its header before anything is decoded, and it must decode whole (a
// truncated file is refused, not padded with grey).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/images/portrait_crop.h"

namespace platform_images {

inline constexpr std::size_t kMaxPhotoBytes = std::size_t{256} << 20;   // 256 MiB
inline constexpr std::uint64_t kMaxPhotoPixels = 200'000'000;          // 200 megapixels
inline constexpr int kMaxPhotoSide = 30000;

// Starts libvips once for the process; false with why when it cannot. Each call of makePortrait
// runs on one thread: a caller that wants all cores runs one call per core.
bool startImages(std::string* why);

struct Portrait {
  bool ok = false;
  std::string why;     // when not ok: "is a FIFO, not a regular file", "does not decode: ..."
  std::string format;  // what the photo is: "JPEG", "PNG", "WebP", "" when none of them
  int photoWidth = 0, photoHeight = 0;  // as stored, before its orientation is applied
  int bands = 0, sampleBytes = 1;        // as the header declares them: 4 and 1 for 8-bit RGBA
  bool alpha = false;
  int shownWidth = 0, shownHeight = 0;  // the right way up
  // What makePortrait did: the crop in the photo the right way up, the faces it found there
  // (largest first), and a small JPEG of the portrait (when asked for) for a contact sheet.
  CropPlan plan;
  std::vector<Box> faces;
  std::string preview;
};

struct CropRequest {
  CropRule rule = CropRule::centre;
  std::optional<Focus> focus;  // overrides the rule
  int previewWidth = 0;        // > 0: Portrait::preview made this wide
};

// The photo made into a width x height PNG at outFile (written whole, or not at all).
Portrait makePortrait(const std::string& photo, const std::string& outFile, int width, int height,
                      const CropRequest& request = {});

// What the photo's header declares (format, photoWidth, photoHeight), refused as makePortrait
// refuses it (not ok, with why) when it is no photo to make one of; no pixel is decoded.
Portrait readPhotoHeader(const std::string& photo);

// The rows a decode holds at once while the photo shrinks, at most (measured with libvips 8.14:
// a 14000x14000 RGBA PNG holds about 270 MB, a 14000x2000 one nearly as much, an RGB one 60 MB).
inline constexpr int kRowsInFlight = 2048;

// What making a width x height portrait of the photo may hold in memory at once, in bytes, from
// its header alone: its decoded width (after the decoder's shrink-on-load, JPEG by up to 8, WebP
// to the portrait's size) times the rows in flight times a pixel's bytes (4 a band once an alpha
// band makes it premultiplied floats). An upper bound, about twice what is measured. A caller
// keeps the sum of what it decodes at once within a budget, whatever the number of cores.
std::uint64_t decodeCost(const Portrait& header, int width, int height);

}  // namespace platform_images
