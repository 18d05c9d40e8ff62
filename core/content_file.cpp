/*
 * Turns a path into either the bytes of a regular file of bounded size or a fault with a phrase
 * saying why, and tells picture formats and PNG dimensions from leading bytes alone.
 * readContentFile runs probeContentFile first, then opens the path and checks the descriptor
 * again, because the path may name something else by then. Failures go through the helpers at the
 * top, whose phrases have no subject ("is missing").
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

// Serves failures of both stat and open. The error comes in as a value because the lstat below may
// overwrite errno.
ContentFile statFault(const std::string& path, int error) {
  using F = ContentFile::Fault;
  if (error == ELOOP) return fault(F::loop, "is a symlink loop");
  if (error == ENOENT || error == ENOTDIR) {
    // stat follows links, so ENOENT may also mean a link whose target is gone; lstat looks at the
    // link itself and tells the two apart.
    struct stat link{};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) return fault(F::unreadable, "is a symlink to nothing");
    return fault(F::missing, "is missing");
  }
  return fault(F::unreadable, std::string("cannot be read: ") + std::strerror(error));
}

ContentFile notRegular(mode_t mode) {
  const std::string kind = kindOf(mode);
  // The fallback kind already says it all; without this case it would read "is not a regular file,
  // not a regular file".
  return fault(ContentFile::Fault::notRegular,
               kind == "not a regular file" ? "is not a regular file" : "is " + kind + ", not a regular file");
}

ContentFile tooLarge(std::size_t maxBytes) {
  return fault(ContentFile::Fault::tooLarge, "is larger than " + byteSize(maxBytes));
}

}  // namespace

// Only exact multiples move to a larger unit, so nothing is rounded: 1536 stays "1536 bytes", and
// 1572864 (one and a half MiB) gives "1536 KiB".
std::string byteSize(std::size_t bytes) {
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
  // Closes the descriptor on every return below, the faults included.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  // Asks the open descriptor, not the path, so the answer is about the very file that is read.
  if (::fstat(fd, &st) != 0) return fault(F::unreadable, std::string("cannot be read: ") + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return notRegular(st.st_mode);

  // The size said is not trusted (a file may grow, /proc files say 0): at most maxBytes + 1 are
  // read, and one byte more than allowed is enough to refuse.
  ContentFile out;
  // The spare byte lets an honest file reach its end without growing the buffer: 100 bytes get
  // room for 101, and the second read returns 0.
  out.bytes.resize(std::min<std::size_t>(static_cast<std::size_t>(st.st_size), maxBytes) + 1);
  std::size_t got = 0;
  for (;;) {
    if (got == out.bytes.size()) {
      if (got > maxBytes) return tooLarge(maxBytes);
      // A file that claims 0 bytes starts with 1, then grows to 1 * 2 + 4096 = 4098, capped at
      // maxBytes + 1.
      out.bytes.resize(std::min(maxBytes + 1, got * 2 + 4096));
    }
    const ssize_t n = ::read(fd, out.bytes.data() + got, out.bytes.size() - got);
    if (n < 0) {
      // A signal interrupted the read before any data came; nothing is lost by trying again.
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

// substr shortens the view when there are fewer than 8 bytes, so short input compares unequal.
bool isPng(std::string_view bytes) { return bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8); }

std::string_view pictureFormat(std::string_view bytes) {
  if (isPng(bytes)) return "PNG";
  if (bytes.starts_with("\xFF\xD8\xFF")) return "JPEG";
  // The size test comes first because substr throws when its start lies past the end.
  if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") return "WebP";
  if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) return "GIF";
  if (bytes.starts_with("BM")) return "BMP";
  // The explicit length keeps the NUL in the pattern; a plain "MM\0*" would end there and match
  // just "MM".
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
  auto be32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    // Through unsigned char, since a signed char of 0xFF would extend its sign over the bytes
    // already gathered. 00 00 04 38 gives 1080.
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  return PictureSize{be32(16), be32(20)};
}

}  // namespace core
