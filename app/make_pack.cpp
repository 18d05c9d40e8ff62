#include "app/make_pack.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/contact_sheet.h"
#include "app/content_check.h"
#include "app/decode_budget.h"
#include "core/content_file.h"
#include "platform/images/face_finder.h"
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

// The path with every symbolic link and "..", for telling whether one folder lies in another;
// "" when it cannot be had.
fs::path realPath(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
  if (ec) return {};
  if (!p.has_filename() && p.has_parent_path()) p = p.parent_path();  // "photos/"
  return p;
}

bool isWithin(const fs::path& path, const fs::path& dir) {
  auto d = dir.begin(), p = path.begin();
  for (; d != dir.end(); ++d, ++p)
    if (p == path.end() || *p != *d) return false;
  return true;
}

// Every players/<n>.png with n above `last`, and temporaries an interrupted run left (.new-*).
void removeStalePortraits(const fs::path& players, int last) {
  std::error_code ec;
  std::vector<fs::path> stale;
  for (fs::directory_iterator it(players, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code kind;
    if (it->symlink_status(kind).type() == fs::file_type::directory) continue;
    auto digitsBefore = [&](std::size_t from, const char* suffix) {
      if (!name.ends_with(suffix) || name.size() <= from + std::strlen(suffix)) return std::string();
      const std::string digits = name.substr(from, name.size() - from - std::strlen(suffix));
      const bool plain = digits.size() <= 9 &&
                         std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
      return plain ? digits : std::string();
    };
    if (name.starts_with(".new-")) {  // a temporary of this builder's: .new-<n>.png, .new-<n>.png.part
      if (!digitsBefore(5, ".png").empty() || !digitsBefore(5, ".png.part").empty()) stale.push_back(it->path());
      continue;
    }
    const std::string id = digitsBefore(0, ".png");
    if (!id.empty() && id[0] != '0' && std::stol(id) > last) stale.push_back(it->path());
  }
  for (const fs::path& p : stale) fs::remove(p, ec);
}

struct Job {
  std::size_t entry;  // index into the import's entries
  fs::path photo;
  platform_images::CropRequest crop;
  platform_images::Portrait result;
};

}  // namespace

int makePack(const std::string& rosterPath, const std::string& photosPath, const std::string& outPath,
             const std::string& sceneDir, bool asJson, const std::string& cropName) {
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
  // The pack among the photos (OUT the photos folder itself, or a folder inside it) would put its
  // roster and portraits among the publisher's files, and a rerun would clear them as its own.
  if (const fs::path within = realPath(photosPath), made = realPath(outPath);
      !within.empty() && !made.empty() && isWithin(made, within)) {
    std::cerr << kSay << outPath << (made == within ? " is " : " is inside ") << "the folder of photos " << photosPath
              << "; make the pack in another folder\n";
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
  platform_images::CropRule rule = platform_images::parseCropRule(cropName).value_or(platform_images::CropRule::face);
  if (rule == platform_images::CropRule::face && !platform_images::useFaceModel(platform_images::faceModel(), &why)) {
    std::cerr << kSay << "--crop face: " << why << "; photos are cropped by --crop top instead\n";
    rule = platform_images::CropRule::top;
  }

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
    platform_images::CropRequest crop{rule, std::nullopt, 160};
    if (std::string bad; !e.focus.empty() && !(crop.focus = platform_images::parseFocus(e.focus, &bad)))
      std::cerr << kSay << rosterPath << " line " << e.line << " \"" << e.name << "\": " << bad << "; cropped by --crop "
                << platform_images::cropRuleName(rule) << " instead\n";
    jobs.push_back({i, fs::path(photosPath) / it->second.front(), crop, {}});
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
  DecodeBudget budget(kDecodeBudget);
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t k; (k = next.fetch_add(1)) < jobs.size();) {
      const std::size_t j = order[k];
      // What the header declares decides how much else may decode beside it.
      const platform_images::Portrait header = platform_images::readPhotoHeader(jobs[j].photo.string());
      if (!header.ok) {
        jobs[j].result = header;
        bar.step();
        continue;
      }
      const fs::path made = players / (".new-" + std::to_string(j) + ".png");
      // Whatever stands in a temporary's place goes first: a FIFO would hold the write for ever,
      // and a symbolic link would have the portrait written through it into another file.
      std::error_code gone;
      fs::remove(made, gone);
      {
        const DecodeBudget::Held held(budget, platform_images::decodeCost(header, box.width, box.height));
        jobs[j].result = platform_images::makePortrait(jobs[j].photo.string(), made.string(), box.width, box.height, jobs[j].crop);
      }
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
  std::vector<SheetEntry> sheet;
  std::size_t warned = 0;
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
    const platform_images::Portrait& portrait = jobs[j].result;
    SheetEntry s{id, e.line, e.name, portrait.plan.how, portrait.preview,
                 platform_images::cropWarnings(portrait.plan, portrait.shownWidth, portrait.shownHeight, box.width, box.height)};
    for (const std::string& w : s.warnings) std::cerr << kSay << rosterPath << " line " << e.line << " \"" << e.name << "\": " << w << "\n";
    warned += !s.warnings.empty();
    sheet.push_back(std::move(s));
  }
  // What an earlier pack left beyond this one's last id, gaps or not, would only mislead; nothing
  // but the pack's own files goes (players/<n>.png in plain digits, the builder's temporaries).
  removeStalePortraits(players, id);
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

  const std::string sheetPath = contactSheetPath(out.string());
  if (!writeContactSheet(sheetPath, contactSheetHtml(out.filename().string() + ": contact sheet", box.width, box.height, sheet), &why))
    std::cerr << kSay << why << "\n";
  else
    std::cerr << kSay << "wrote " << sheetPath << ": every portrait as the game frames it (" << warned
              << " with a warning)\n";

  // What the game will say of it.
  const progress::PackCheck check = checkPackFully(out.string(), sceneDir);
  if (asJson) {
    nlohmann::json doc{{"roster", rosterPath},
                       {"photos", photosPath},
                       {"out", out.string()},
                       {"entries", roster.entries.size() + roster.leftOut.size()},
                       {"players", id},
                       {"leftOut", nlohmann::json::array()},
                       {"cropWarnings", nlohmann::json::array()},
                       {"check", reportJson(check)}};
    for (const progress::LeftOut& l : leftOut) doc["leftOut"].push_back({{"line", l.line}, {"why", l.why}});
    for (const SheetEntry& e : sheet)
      for (const std::string& w : e.warnings) doc["cropWarnings"].push_back({{"line", e.line}, {"name", e.name}, {"why", w}});
    // Paths and names may be any bytes: what is no UTF-8 is written as U+FFFD, not refused.
    std::cout << doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  } else {
    for (const std::string& line : progress::formatReport(check)) std::cout << "pitchquiz: " << line << "\n";
  }
  return check.ok() ? 0 : 2;
}

}  // namespace app
