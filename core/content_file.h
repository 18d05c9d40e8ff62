#pragma once
// Reading the files of a content pack without trusting them. A pack comes from a publisher, and a
// path in it may be anything: a FIFO that never delivers, a symlink to /dev/zero that never ends,
// a symlink loop, a picture far bigger than a phone screen. Every content file is therefore read
// through here: it must be a regular file (after following symlinks) of bounded size, and a
// picture must say in its header that it has bounded dimensions before anything decodes it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core {

inline constexpr std::size_t kMaxRosterBytes = std::size_t{1} << 20;   // 1 MiB: 1000 names need ~20 KiB
inline constexpr std::size_t kMaxPictureBytes = std::size_t{8} << 20;  // 8 MiB per picture file
inline constexpr int kMaxPictureSide = 4096;                           // pixels, each way

struct ContentFile {
  // missing: no such file; a symlink that points nowhere is unreadable ("is a symlink to nothing").
  enum class Fault { none, missing, loop, notRegular, tooLarge, unreadable };
  Fault fault = Fault::none;
  std::string bytes;  // the whole file when fault is none
  std::string why;    // when there is a fault: "is a FIFO", "is a symlink loop", "is larger than 1 MiB", ...
  bool ok() const { return fault == Fault::none; }
};

// Whether the path is a regular file of at most maxBytes, from its status alone: the fault and
// why, no bytes. For a look before use; readContentFile looks again when it reads.
ContentFile probeContentFile(const std::string& path, std::size_t maxBytes);

// Reads the whole file if it is a regular file of at most maxBytes. Never blocks on a FIFO or a
// device and never reads more than maxBytes + 1 bytes, whatever the file claims to be.
ContentFile readContentFile(const std::string& path, std::size_t maxBytes);

// "1 MiB", "8 MiB", "512 KiB", "100 bytes".
std::string byteSize(std::size_t bytes);

struct PictureSize {
  std::uint32_t width = 0, height = 0;
};

// Whether the bytes start with the PNG signature.
bool isPng(std::string_view bytes);
// What kind of picture the bytes hold, from their first bytes: "PNG", "JPEG", "WebP", "GIF",
// "BMP", "TIFF", "HEIF" or "AVIF"; "" when they are none of these.
std::string_view pictureFormat(std::string_view bytes);
// The dimensions a PNG's header (IHDR) declares; nothing when the bytes are not a PNG with a
// complete header. Cheap: reads 24 bytes, decodes nothing.
std::optional<PictureSize> pngSize(std::string_view bytes);
// The dimensions a JPEG's frame header (SOFn) declares, found by walking its markers; nothing
// when there is none before the picture data or the bytes are not a JPEG.
std::optional<PictureSize> jpegSize(std::string_view bytes);
// The dimensions a WebP's first chunk declares (VP8, VP8L or VP8X); nothing when it is not one.
std::optional<PictureSize> webpSize(std::string_view bytes);
// The size any picture of the game's formats (PNG, JPEG, WebP) declares in its header.
std::optional<PictureSize> pictureSize(std::string_view bytes);

// The formats a picture of the game may be in, by the file name's extension: "PNG" for .png,
// "JPEG" for .jpg and .jpeg, "WebP" for .webp (any case); "" for any other name.
std::string_view pictureFormatOfName(std::string_view fileName);

}  // namespace core
