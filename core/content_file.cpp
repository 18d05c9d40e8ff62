/*
 * Turns a path into either a file's bytes or a fault with a phrase for it, and reads picture
 * dimensions out of header bytes without decoding. Reading narrows in steps: the path's status, an
 * open, the status of the open descriptor, then a read loop that enforces the limit itself. The
 * picture functions work on bytes already in memory and share no state. pictureSize picks a parser
 * by signature, and each parser checks the length before it indexes.
 */
#include "core/content_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace core {
namespace {

std::string kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

ContentFile fault(ContentFile::Fault f, std::string why) {
  ContentFile out;
  out.fault = f;
  out.why = std::move(why);
  return out;
}

// The error comes in as an argument because the lstat below may overwrite errno. stat reports a
// dangling symlink as ENOENT, just like an absent file; lstat does not follow the link, so it
// tells the two apart.
ContentFile statFault(const std::string& path, int error) {
  using F = ContentFile::Fault;
  if (error == ELOOP) return fault(F::loop, "is a symlink loop");
  if (error == ENOENT || error == ENOTDIR) {
    struct stat link{};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) return fault(F::unreadable, "is a symlink to nothing");
    return fault(F::missing, "is missing");
  }
  return fault(F::unreadable, std::string("cannot be read: ") + std::strerror(error));
}

ContentFile notRegular(mode_t mode) {
  const std::string kind = kindOf(mode);
  // The fallback of kindOf is recognised by its exact text, so the two wordings must change
  // together; otherwise the phrase would say "not a regular file" twice.
  return fault(ContentFile::Fault::notRegular,
               kind == "not a regular file" ? "is not a regular file" : "is " + kind + ", not a regular file");
}

ContentFile tooLarge(std::size_t maxBytes) {
  return fault(ContentFile::Fault::tooLarge, "is larger than " + byteSize(maxBytes));
}

}  // namespace

std::string byteSize(std::size_t bytes) {
  // A unit is used only when it divides the size exactly, so nothing is rounded: 1048576 gives "1
  // MiB", but 1536 gives "1536 bytes".
  if (bytes >= (std::size_t{1} << 20) && bytes % (std::size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

ContentFile probeContentFile(const std::string& path, std::size_t maxBytes) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return statFault(path, errno);
  if (!S_ISREG(st.st_mode)) return notRegular(st.st_mode);
  if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) return tooLarge(maxBytes);
  return {};
}

ContentFile readContentFile(const std::string& path, std::size_t maxBytes) {
  using F = ContentFile::Fault;
  // Looked at before it is opened: opening a FIFO or some devices blocks or has effects.
  if (ContentFile look = probeContentFile(path, maxBytes); !look.ok()) return look;
  struct stat st{};

  // O_NONBLOCK in case the path was swapped for a FIFO since the look.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return statFault(path, errno);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  // Asks the descriptor, not the path, which may name another file by now; from here on the checks
  // and the reads concern the same file.
  if (::fstat(fd, &st) != 0) return fault(F::unreadable, std::string("cannot be read: ") + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return notRegular(st.st_mode);

  // The size said is not trusted (a file may grow, /proc files say 0): at most maxBytes + 1 are
  // read, and one byte more than allowed is enough to refuse.
  ContentFile out;
  // The extra byte lets an honest size finish without growing: a 100-byte file gets a 101-byte
  // buffer, the first read can fill 100, and the next returns 0 for the end.
  out.bytes.resize(std::min<std::size_t>(static_cast<std::size_t>(st.st_size), maxBytes) + 1);
  std::size_t got = 0;
  for (;;) {
    // A full buffer must grow before the next read, since a read of zero bytes returns 0 and would
    // pass for the end of the file. With a stated size of 0 the buffer goes from 1 byte to 4098,
    // if the limit allows.
    if (got == out.bytes.size()) {
      if (got > maxBytes) return tooLarge(maxBytes);
      out.bytes.resize(std::min(maxBytes + 1, got * 2 + 4096));
    }
    const ssize_t n = ::read(fd, out.bytes.data() + got, out.bytes.size() - got);
    if (n < 0) {
      // A signal interrupted the read before any data came, so the same read is tried again.
      if (errno == EINTR) continue;
      return fault(F::unreadable, std::string("cannot be read: ") + std::strerror(errno));
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > maxBytes) return tooLarge(maxBytes);
  out.bytes.resize(got);
  return out;
}

bool isPng(std::string_view bytes) { return bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8); }

std::string_view pictureFormat(std::string_view bytes) {
  if (isPng(bytes)) return "PNG";
  if (bytes.starts_with("\xFF\xD8\xFF")) return "JPEG";
  // RIFF is a container for other formats too, so the type at offset 8 has to match as well.
  if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") return "WebP";
  if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) return "GIF";
  if (bytes.starts_with("BM")) return "BMP";
  // The lengths are given because the signatures contain a zero byte, where a plain literal would
  // end: the second would then match anything starting with "MM".
  if (bytes.starts_with(std::string_view("II*\0", 4)) || bytes.starts_with(std::string_view("MM\0*", 4))) return "TIFF";
  if (bytes.size() >= 12 && bytes.substr(4, 4) == "ftyp") {
    const std::string_view brand = bytes.substr(8, 4);
    if (brand == "avif" || brand == "avis") return "AVIF";
    if (brand == "heic" || brand == "heix" || brand == "mif1" || brand == "msf1") return "HEIF";
  }
  return "";
}

std::optional<PictureSize> pngSize(std::string_view bytes) {
  // Signature, then the first chunk, which must be IHDR: length 13, "IHDR", width, height (big endian).
  if (bytes.size() < 24 || !isPng(bytes) || bytes.substr(12, 4) != "IHDR") return std::nullopt;
  // The cast to unsigned char keeps bytes of 0x80 and up from being sign-extended over the higher
  // bits. Bytes 00 00 04 38 give 1080.
  auto be32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  return PictureSize{be32(16), be32(20)};
}

namespace {

// Starts at the last of the n bytes, the most significant, so 38 04 gives 0x0438, which is 1080.
// The caller makes sure that at + n lies within the bytes.
std::uint32_t le(std::string_view b, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

std::uint32_t be16(std::string_view b, std::size_t at) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 8) | static_cast<unsigned char>(b[at + 1]);
}

}  // namespace

// On each pass `at` should stand on the 0xFF of a marker; anything else there means the segments
// do not line up, and the search gives up.
std::optional<PictureSize> jpegSize(std::string_view bytes) {
  if (!bytes.starts_with("\xFF\xD8")) return std::nullopt;
  std::size_t at = 2;
  while (at + 4 <= bytes.size()) {
    if (static_cast<unsigned char>(bytes[at]) != 0xFF) return std::nullopt;
    const unsigned char marker = static_cast<unsigned char>(bytes[at + 1]);
    if (marker == 0xFF) {  // fill bytes before a marker
      ++at;
      continue;
    }
    // Markers without a length: TEM, RSTn; the start of the picture data ends the search.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;
    const std::uint32_t length = be16(bytes, at + 2);
    // The length counts its own two bytes but not the marker's, so less than 2 is malformed.
    if (length < 2) return std::nullopt;
    // SOF0..SOF15 but DHT (C4), JPG (C8) and DAC (CC): length, precision, height, width.
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      if (at + 9 > bytes.size()) return std::nullopt;
      // Height is stored before width, hence the offsets in reverse order.
      return PictureSize{be16(bytes, at + 7), be16(bytes, at + 5)};
    }
    // A segment at 2 with length 16 leads to the next marker at 20. A length that runs past the
    // end stops the loop, and no size is returned.
    at += 2 + length;
  }
  return std::nullopt;
}

std::optional<PictureSize> webpSize(std::string_view bytes) {
  // 30 bytes cover the furthest field read below, in each of the three layouts.
  if (bytes.size() < 30 || !bytes.starts_with("RIFF") || bytes.substr(8, 4) != "WEBP") return std::nullopt;
  const std::string_view chunk = bytes.substr(12, 4);
  if (chunk == "VP8 ") {
    // A key frame's start code, then 14-bit width and height (the top two bits are a scale).
    if (bytes.substr(23, 3) != "\x9D\x01\x2A") return std::nullopt;
    return PictureSize{le(bytes, 26, 2) & 0x3FFF, le(bytes, 28, 2) & 0x3FFF};
  }
  if (chunk == "VP8L") {
    if (static_cast<unsigned char>(bytes[20]) != 0x2F) return std::nullopt;
    const std::uint32_t bits = le(bytes, 21, 4);
    // Both sides are stored less one, in 14 bits each, width lowest: a width of 1080 is stored as
    // 1079.
    return PictureSize{(bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1};
  }
  if (chunk == "VP8X") return PictureSize{le(bytes, 24, 3) + 1, le(bytes, 27, 3) + 1};
  return std::nullopt;
}

std::optional<PictureSize> pictureSize(std::string_view bytes) {
  if (isPng(bytes)) return pngSize(bytes);
  if (bytes.starts_with("\xFF\xD8")) return jpegSize(bytes);
  // Also the way out for formats without a parser here: webpSize returns nothing for them.
  return webpSize(bytes);
}

std::string_view pictureFormatOfName(std::string_view fileName) {
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return "";
  std::string ext;
  // Lowers ASCII letters only, so the result does not depend on the locale. Only the part after
  // the last dot counts: "a.b.PNG" is PNG, and a name ending in a dot has no format.
  for (char c : fileName.substr(dot + 1)) ext += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (ext == "png") return "PNG";
  if (ext == "jpg" || ext == "jpeg") return "JPEG";
  if (ext == "webp") return "WebP";
  return "";
}

}  // namespace core
