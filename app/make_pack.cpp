#include "app/make_pack.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>

#include "app/content_check.h"
#include "core/content_file.h"
#include "platform/images/portrait_maker.h"
#include "progress/roster_import.h"
#include "progress/roster_pack.h"

namespace app {
namespace fs = std::filesystem;

namespace {

constexpr const char* kSay = "pitchquiz: make-pack: ";
constexpr std::size_t kMaxRosterInput = std::size_t{16} << 20;  // a spreadsheet's export with many columns

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The photos of the folder by the id their name gives: "17.jpg", "017.JPEG", "17.webp".
std::map<int, std::vector<std::string>> photosById(const fs::path& dir) {
  std::map<int, std::vector<std::string>> out;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path name = it->path().filename();
    const std::string ext = lower(name.extension().string()), stem = name.stem().string();
    if (ext != ".jpg" && ext != ".jpeg" && ext != ".png" && ext != ".webp") continue;
    if (stem.empty() || stem.size() > 9 || !std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    const int id = std::stoi(stem);
    if (id > 0) out[id].push_back(name.string());
  }
  for (auto& [id, names] : out) std::sort(names.begin(), names.end());
  return out;
}

// A bar redrawn in place on a terminal; a line at every tenth otherwise (a log keeps those).
class Progress {
 public:
  explicit Progress(std::size_t total) : total_(total), terminal_(::isatty(STDERR_FILENO) == 1) {}
  void step() {
    std::lock_guard<std::mutex> hold(lock_);
    const std::size_t done = ++done_;
    const std::size_t tenth = total_ ? done * 10 / total_ : 10;
    if (terminal_) {
      const std::size_t width = 40, filled = total_ ? done * width / total_ : width;
      std::cerr << "\r" << kSay << "[" << std::string(filled, '#') << std::string(width - filled, '.') << "] " << done
                << "/" << total_ << " photos" << (done == total_ ? "\n" : "") << std::flush;
    } else if (tenth > shownTenth_) {
      shownTenth_ = tenth;
      std::cerr << kSay << done << "/" << total_ << " photos\n";
    }
  }

 private:
  std::size_t total_;
  bool terminal_;
  std::size_t done_ = 0;
  std::mutex lock_;
  std::size_t shownTenth_ = 0;
};

struct Job {
  std::size_t entry;  // index into the import's entries
  fs::path photo;
  platform_images::Portrait result;
};

}  // namespace

int makePack(const std::string& rosterPath, const std::string& photosPath, const std::string& outPath,
             const std::string& sceneDir) {
  const auto started = std::chrono::steady_clock::now();
  const core::ContentFile rosterFile = core::readContentFile(rosterPath, kMaxRosterInput);
  if (!rosterFile.ok()) {
    std::cerr << kSay << rosterPath << " " << (rosterFile.fault == core::ContentFile::Fault::missing ? "is missing" : rosterFile.why) << "\n";
    return 2;
  }
  const progress::RosterImport roster = progress::importRoster(rosterFile.bytes);
  std::error_code ec;
  if (!fs::is_directory(photosPath, ec)) {
    std::cerr << kSay << photosPath << " is not a folder of photos" << (ec ? " (" + ec.message() + ")" : "") << "\n";
    return 2;
  }
  const fs::path out(outPath), players = out / "players";
  // The pack is written over what stands in its place: a roster or photos read from there would
  // be lost (renumbered, left-out entries and their photos gone) before the run had made anything.
  if (fs::equivalent(rosterPath, out / "roster.tsv", ec)) {
    std::cerr << kSay << rosterPath << " is the roster the pack in " << outPath
              << " would replace; make the pack in another folder\n";
    return 2;
  }
  if (fs::equivalent(photosPath, players, ec)) {
    std::cerr << kSay << photosPath << " is where the pack in " << outPath
              << " writes its portraits, over these photos; make the pack in another folder\n";
    return 2;
  }
  fs::create_directories(players, ec);
  if (ec || !fs::is_directory(players)) {
    std::cerr << kSay << "cannot make " << players.string() << (ec ? ": " + ec.message() : "") << "\n";
    return 2;
  }
  std::string why;
  if (!platform_images::startImages(&why)) {
    std::cerr << kSay << why << "\n";
    return 2;
  }
  PhotoBox box = photoBox(sceneDir);
  if (box.width <= 0 || box.height <= 0) box = {468, 585};

  std::cerr << kSay << rosterPath << ": " << roster.entries.size() + roster.leftOut.size() << " entries ("
            << (roster.separator == '\t' ? "tab" : roster.separator == ';' ? "semicolon" : "comma") << "-separated, "
            << (roster.header ? "a header line, " : "no header line, ")
            << (roster.idsFromFile ? "ids from the file" : "ids in line order") << "); photos made "
            << box.width << "x" << box.height << "\n";

  // Each entry's photo, by the id that names it.
  std::vector<progress::LeftOut> leftOut = roster.leftOut;
  const auto photos = photosById(photosPath);
  std::vector<Job> jobs;
  for (std::size_t i = 0; i < roster.entries.size(); ++i) {
    const progress::ImportedEntry& e = roster.entries[i];
    const auto it = photos.find(e.id);
    if (it == photos.end()) {
      leftOut.push_back({e.line, "\"" + e.name + "\": no photo " + std::to_string(e.id) + ".jpg, .jpeg, .png or .webp in " + photosPath});
      continue;
    }
    if (it->second.size() > 1) {
      std::string names;
      for (const std::string& n : it->second) names += (names.empty() ? "" : ", ") + n;
      std::cerr << kSay << "id " << e.id << " has " << it->second.size() << " photos (" << names << "): "
                << it->second.front() << " is used\n";
    }
    jobs.push_back({i, fs::path(photosPath) / it->second.front(), {}});
  }

  // One photo per core, each made under a temporary name until the pack's numbering is known.
  // The largest files go first: a 5000x6000 PNG taken last would keep one core busy alone at the end.
  std::vector<std::size_t> order(jobs.size());
  std::vector<std::uintmax_t> bytes(jobs.size());
  for (std::size_t j = 0; j < jobs.size(); ++j) {
    order[j] = j;
    bytes[j] = fs::file_size(jobs[j].photo, ec);
    if (ec) bytes[j] = 0;
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return bytes[a] > bytes[b]; });
  Progress bar(jobs.size());
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t k; (k = next.fetch_add(1)) < jobs.size();) {
      const std::size_t j = order[k];
      const fs::path made = players / (".new-" + std::to_string(j) + ".png");
      // Whatever stands in a temporary's place goes first: a FIFO would hold the write for ever,
      // and a symbolic link would have the portrait written through it into another file.
      std::error_code gone;
      fs::remove(made, gone);
      jobs[j].result = platform_images::makePortrait(jobs[j].photo.string(), made.string(), box.width, box.height);
      bar.step();
    }
  };
  const unsigned threads = std::max(1u, std::min<unsigned>(std::thread::hardware_concurrency(),
                                                           static_cast<unsigned>(std::max<std::size_t>(jobs.size(), 1))));
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();

  // The pack: the entries whose photo became a portrait, numbered 1..N in roster order.
  std::string tsv;
  int id = 0;
  for (std::size_t j = 0; j < jobs.size(); ++j) {
    const progress::ImportedEntry& e = roster.entries[jobs[j].entry];
    const fs::path made = players / (".new-" + std::to_string(j) + ".png");
    if (!jobs[j].result.ok) {
      leftOut.push_back({e.line, "\"" + e.name + "\": " + jobs[j].photo.filename().string() + " " + jobs[j].result.why});
      continue;
    }
    fs::rename(made, players / (std::to_string(++id) + ".png"), ec);
    if (ec) {
      std::cerr << kSay << "cannot write " << (players / (std::to_string(id) + ".png")).string() << ": " << ec.message() << "\n";
      return 2;
    }
    tsv += std::to_string(id) + "\t" + e.name + "\n";
  }
  // Portraits of an earlier run beyond this one's last id would only mislead.
  for (int stale = id + 1; fs::remove(players / (std::to_string(stale) + ".png"), ec); ++stale) {
  }
  {
    fs::remove(out / "roster.tsv.part", ec);  // as for the portraits' temporaries
    std::ofstream f(out / "roster.tsv.part", std::ios::binary | std::ios::trunc);
    f << tsv;
    f.close();
    if (!f) {
      std::cerr << kSay << "cannot write " << (out / "roster.tsv").string() << "\n";
      return 2;
    }
    fs::rename(out / "roster.tsv.part", out / "roster.tsv", ec);
    if (ec) {
      std::cerr << kSay << "cannot write " << (out / "roster.tsv").string() << ": " << ec.message() << "\n";
      return 2;
    }
  }

  std::sort(leftOut.begin(), leftOut.end(), [](const auto& a, const auto& b) { return a.line < b.line; });
  for (const progress::LeftOut& l : leftOut)
    std::cerr << kSay << rosterPath << " line " << l.line << " left out: " << l.why << "\n";
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  char took[32];
  std::snprintf(took, sizeof took, "%.1f s", seconds);
  std::cerr << kSay << "wrote " << out.string() << ": " << id << " players from "
            << roster.entries.size() + roster.leftOut.size() << " roster entries (" << leftOut.size()
            << " left out), " << jobs.size() << " photos on " << threads << " threads in " << took << "\n";

  // What the game will say of it.
  const progress::PackCheck check = checkPackFully(out.string(), sceneDir);
  for (const std::string& line : progress::formatReport(check)) std::cout << "pitchquiz: " << line << "\n";
  return check.ok() ? 0 : 2;
}

}  // namespace app
