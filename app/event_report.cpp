#include "app/event_report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>

#include "app/data_paths.h"
#include "app/report_event_line.h"
#include "app/report_page.h"
#include "app/report_tally.h"
#include "core/content_file.h"
#include "progress/pack_id.h"
#include "progress/roster_pack.h"

namespace app {
namespace {

// An exported event is a few hundred bytes; a line past this is no event of ours, and is skipped
// without being held (one huge line would otherwise take as much memory as the file is long).
constexpr std::size_t kMostLineBytes = 4u << 20;

// The next line of `in` into `line`, without its end; false at the end of the stream. A line
// longer than kMostLineBytes is read past and given back empty with `tooLong` set.
bool nextLine(std::istream& in, std::string& line, bool& tooLong) {
  line.clear();
  tooLong = false;
  // Reading the buffer directly leaves the stream's end and fail flags unset, so callers must go
  // by the return value alone.
  std::streambuf* buf = in.rdbuf();
  bool any = false;
  // `c` is an int so that a byte 0xFF stays distinct from the end mark.
  for (int c; (c = buf ? buf->sbumpc() : std::char_traits<char>::eof()) != std::char_traits<char>::eof();) {
    any = true;
    if (c == '\n') return true;
    if (tooLong) continue;
    // A line of exactly the limit is still kept; the next byte tips it over. Swapping with an
    // empty string gives the memory back, which clear() need not do.
    if (line.size() == kMostLineBytes) {
      tooLong = true;
      std::string().swap(line);
      continue;
    }
    line.push_back(static_cast<char>(c));
  }
  // A last line without a newline is still handed over, while a newline at the very end does not
  // produce one more, empty line.
  return any;
}

// Reads a descriptor through a buffer, no further than `limit` bytes when there is one: a regular
// file no further than the size it had when it was opened, so that one written to for ever ends.
class FdReader final : public std::streambuf {
 public:
  FdReader(int fd, bool owned, std::optional<std::uint64_t> limit) : fd_(fd), owned_(owned), limit_(limit) {}
  ~FdReader() override {
    if (owned_) ::close(fd_);
  }
  FdReader(const FdReader&) = delete;
  FdReader& operator=(const FdReader&) = delete;
  int error() const { return error_; }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    std::size_t want = sizeof buffer_;
    if (limit_) want = static_cast<std::size_t>(std::min<std::uint64_t>(want, *limit_ - taken_));
    if (want == 0) return traits_type::eof();
    ssize_t n;
    do n = ::read(fd_, buffer_, want);
    while (n < 0 && errno == EINTR);
    if (n <= 0) {
      if (n < 0) error_ = errno;
      return traits_type::eof();
    }
    taken_ += static_cast<std::uint64_t>(n);
    setg(buffer_, buffer_, buffer_ + n);
    return traits_type::to_int_type(*gptr());
  }

 private:
  int fd_;
  bool owned_;
  std::optional<std::uint64_t> limit_;
  std::uint64_t taken_ = 0;
  int error_ = 0;
  char buffer_[1 << 16];
};

// An events file is a regular file: a FIFO with no writer would hold the report for ever, and a
// device such as /dev/zero never ends. Looked at before it is opened (opening a FIFO waits for a
// writer) and again once open, without waiting, in case it was swapped in between. The
// descriptor, or -1 with the message in `why`; `size` is how much of it there is to read.
int openEventsFile(const std::string& path, std::uint64_t& size, std::string& why) {
  const core::ContentFile look = core::probeContentFile(path, std::numeric_limits<std::size_t>::max());
  auto refuse = [&](const std::string& problem) {
    why = "pitchquiz: the events file " + path + " " + problem;
    return -1;
  };
  auto notAFile = [&](mode_t mode) {
    return refuse(S_ISDIR(mode) ? "is a folder"
                                : (S_ISFIFO(mode) ? "is a FIFO" : S_ISSOCK(mode) ? "is a socket" : "is a device") +
                                      std::string(", not a regular file (- reads events from standard input, a pipe too)"));
  };
  if (look.fault == core::ContentFile::Fault::notRegular) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return notAFile(st.st_mode);
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    why = "pitchquiz: cannot open the events file " + path + " (" + std::strerror(errno) + ")";
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const mode_t mode = st.st_mode;
    ::close(fd);
    return notAFile(mode);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  size = static_cast<std::uint64_t>(st.st_size);
  return fd;
}

}  // namespace

bool writeEventReport(const std::vector<ReportInput>& inputs, std::ostream& out, std::ostream& errors,
                      const PackNames& names) {
  ReportTally tally;
  ReportEvent event;
  for (const ReportInput& input : inputs) {
    std::unique_ptr<FdReader> reader;
    std::optional<std::istream> file;
    std::istream* in = input.in;
    if (!in) {
      std::uint64_t size = 0;
      std::string why;
      const int fd = openEventsFile(input.path, size, why);
      if (fd < 0) {
        errors << why << "\n";
        return false;
      }
      reader = std::make_unique<FdReader>(fd, true, size);
      in = &file.emplace(reader.get());
    }
    std::size_t lineNo = 0, told = 0;
    std::string line;
    for (bool tooLong = false; nextLine(*in, line, tooLong);) {
      ++lineNo;
      if (tooLong) {
        ++tally.lines;
        ++tally.skipped;
        if (++told <= 5)
          errors << "pitchquiz: " << input.name << ":" << lineNo << ": left out: longer than "
                 << (kMostLineBytes >> 20) << " MiB, no exported event\n";
        continue;
      }
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      ++tally.lines;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::string why = readReportEvent(line, event);
      if (why.empty()) {
        tally.add(line, event);
        continue;
      }
      ++tally.skipped;
      if (++told <= 5) errors << "pitchquiz: " << input.name << ":" << lineNo << ": left out: " << why << "\n";
    }
    if (told > 5) errors << "pitchquiz: " << input.name << ": " << told - 5 << " more lines left out\n";
    if (const FdReader* fd = reader ? reader.get() : dynamic_cast<const FdReader*>(in->rdbuf()); fd && fd->error()) {
      errors << "pitchquiz: cannot read " << input.name << " (" << std::strerror(fd->error()) << ")\n";
      return false;
    }
  }
  if (tally.events == 0) {
    errors << "pitchquiz: no analytics events to report on\n";
    return false;
  }
  tally.finish();
  writeReportPage(tally, out, names);
  if (!out.flush()) {  // a full disk: no page, whatever was written of it
    errors << "pitchquiz: cannot write the report (the output refused it)\n";
    return false;
  }
  return true;
}

int runEventReport(const std::vector<std::string>& files, const std::string& packDir) {
  PackNames names;
  for (const std::string& dir : {gameData().content, packDir}) {
    if (dir.empty()) continue;
    const core::ContentFile roster = core::readContentFile(dir + "/roster.tsv", core::kMaxRosterBytes);
    if (!roster.ok()) continue;
    const progress::RosterCheck check = progress::checkRoster(roster.bytes);
    auto& byId = names[progress::packId(check.players)];
    for (const footballPlayer& p : check.players) byId[p.id] = p.name;
  }
  std::vector<ReportInput> inputs;
  std::unique_ptr<FdReader> stdinReader;
  std::optional<std::istream> stdinStream;
  for (const std::string& file : files) {
    if (file == "-") {
      if (!stdinStream) {
        // A pipe or a terminal ends when its writer says so; a file where it ended when the report
        // began; a device (/dev/zero) would never end, and is refused.
        struct stat st {};
        std::optional<std::uint64_t> limit;
        if (::fstat(STDIN_FILENO, &st) != 0) {
          std::cerr << "pitchquiz: cannot read standard input (" << std::strerror(errno) << ")\n";
          return 1;
        }
        if (S_ISREG(st.st_mode)) {
          const off_t at = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
          limit = static_cast<std::uint64_t>(st.st_size > at && at >= 0 ? st.st_size - at : 0);
        } else if (!S_ISFIFO(st.st_mode) && !S_ISSOCK(st.st_mode) && !::isatty(STDIN_FILENO)) {
          std::cerr << "pitchquiz: standard input is " << (S_ISDIR(st.st_mode) ? "a folder" : "a device")
                    << ", not a file or a pipe of exported events\n";
          return 1;
        }
        stdinReader = std::make_unique<FdReader>(STDIN_FILENO, false, limit);
        stdinStream.emplace(stdinReader.get());
      }
      inputs.push_back({"standard input", &*stdinStream, {}});
      continue;
    }
    // Each is opened here to say at once what cannot be read, then let go of: held open all
    // together, more files than the process may open (1024 by default) failed the report.
    std::uint64_t size = 0;
    std::string why;
    const int fd = openEventsFile(file, size, why);
    if (fd < 0) {
      std::cerr << why << "\n";
      return 1;
    }
    ::close(fd);
    inputs.push_back({file, nullptr, file});
  }
  return writeEventReport(inputs, std::cout, std::cerr, names) ? 0 : 1;
}

}  // namespace app
