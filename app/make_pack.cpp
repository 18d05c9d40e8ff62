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
#include <set>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/contact_sheet.h"
#include "app/content_check.h"
#include "app/decode_budget.h"
#include "app/make_pack_encoding.h"
#include "core/content_file.h"
#include "platform/images/face_finder.h"
#include "platform/images/photo_formats.h"
#include "platform/images/portrait_maker.h"
#include "progress/pack_rules_shared.h"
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

// The files of the folder named by an id: "17.jpg", "017.JPEG", "17.heic"; those whose ending
// a loader of libvips claims are photos, the others files it cannot read ("17.psd").
struct IdFiles {
  std::vector<std::string> photos, unreadable;
};

std::map<int, IdFiles> photosById(const fs::path& dir, const std::set<std::string>& endings) {
  std::map<int, IdFiles> out;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path name = it->path().filename();
    const std::string ext = lower(name.extension().string()), stem = name.stem().string();
    if (ext.size() < 2) continue;
    if (stem.empty() || stem.size() > 9 || !std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    const int id = std::stoi(stem);
    if (id > 0) (endings.count(ext) ? out[id].photos : out[id].unreadable).push_back(name.string());
  }
  for (auto& [id, files] : out) {
    std::sort(files.photos.begin(), files.photos.end());
    std::sort(files.unreadable.begin(), files.unreadable.end());
  }
  return out;
}

// An entry as its lines name it: "\"Ali Veli\" (ref P-17)"; "" when nothing is known of it.
std::string who(const std::string& name, const std::string& ref) {
  std::string out = name.empty() ? "" : "\"" + name + "\"";
  if (!ref.empty()) out += (out.empty() ? "(ref " : " (ref ") + ref + ")";
  return out;
}

// "band 1 (ids 1 to 300)": the difficulty band a pack's id is asked in.
std::string bandOf(int id) {
  for (std::size_t b = 0; b < kBands.size(); ++b)
    if (id - 1 >= kBands[b].first && id - 1 <= kBands[b].last)
      return "band " + std::to_string(b + 1) + " (ids " + std::to_string(kBands[b].first + 1) + " to " +
             std::to_string(kBands[b].last + 1) + ")";
  return "no band";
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

// Every players/<n>.png whose n is no id of the pack, and temporaries an interrupted run left (.new-*).
void removeStalePortraits(const fs::path& players, const std::set<long>& ids) {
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
    if (!id.empty() && id[0] != '0' && !ids.count(std::stol(id))) stale.push_back(it->path());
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
  // A spreadsheet's export comes in many forms: what is no UTF-8 is read as what it is, and said.
  const RosterText text = readRosterText(rosterFile.bytes);
  if (!text.ok) {
    std::cerr << kSay << rosterPath << " " << text.why << "\n";
    return 2;
  }
  const progress::RosterImport roster = progress::importRoster(text.text);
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
            << (roster.idsFromFile ? "ids from the file" : "ids in line order")
            << (roster.refs ? ", the publisher's ids from the ref column" : "") << "); photos made " << box.width << "x"
            << box.height << "\n";
  if (text.converted)
    std::cerr << kSay << "warning: " << rosterPath << " is not UTF-8 but " << text.encoding
              << "; it is read as that. If a name's letters are wrong, save the roster as UTF-8 (" << kSaveAsUtf8
              << ") and run again\n";
  const std::set<std::string> endings = platform_images::loadableSuffixes();
  {
    std::string said;
    for (const std::string& e : endings) said += " " + e;
    std::cerr << kSay << "photos are read in what libvips here reads, by their ending (any case):" << said << "\n";
  }

  // Each entry's photo, by the id that names it.
  std::vector<progress::LeftOut> leftOut = roster.leftOut;
  const auto photos = photosById(photosPath, endings);
  std::vector<Job> jobs;
  for (std::size_t i = 0; i < roster.entries.size(); ++i) {
    const progress::ImportedEntry& e = roster.entries[i];
    auto leave = [&](std::string why) { leftOut.push_back({e.line, std::move(why), e.id, e.name, e.ref}); };
    const auto it = photos.find(e.id);
    if (it == photos.end()) {
      leave("no photo in " + photosPath + " named " + std::to_string(e.id) + ".<ending>, for any of the " +
            std::to_string(endings.size()) + " endings libvips here reads");
      continue;
    }
    const IdFiles& files = it->second;
    if (files.photos.empty()) {
      std::string names;
      for (const std::string& n : files.unreadable) names += (names.empty() ? "" : ", ") + n;
      leave(names + (files.unreadable.size() == 1 ? " is no photo" : " are no photos") +
            " this tool can read (libvips here has no loader for " +
            (files.unreadable.size() == 1 ? "that ending" : "those endings") + "); save it as JPEG, PNG or WebP");
      continue;
    }
    if (files.photos.size() > 1) {
      std::string names;
      for (const std::string& n : files.photos) names += (names.empty() ? "" : ", ") + n;
      std::cerr << kSay << rosterPath << " line " << e.line << " " << who(e.name, e.ref) << ": id " << e.id << " has "
                << files.photos.size() << " photos (" << names << "): " << files.photos.front() << " is used\n";
    }
    platform_images::CropRequest crop{rule, std::nullopt, 160};
    if (std::string bad; !e.focus.empty() && !(crop.focus = platform_images::parseFocus(e.focus, &bad)))
      std::cerr << kSay << rosterPath << " line " << e.line << " " << who(e.name, e.ref) << ": " << bad << "; cropped by --crop "
                << platform_images::cropRuleName(rule) << " instead\n";
    jobs.push_back({i, fs::path(photosPath) / files.photos.front(), crop, {}});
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

  // The pack: every entry whose photo became a portrait keeps its id, so that leaving one out
  // moves no other into another band or another place of a stored question order. An entry whose
  // id lies beyond the 1000 the game asks is a spare: it takes an id left free below, in order.
  std::map<int, std::size_t> made;  // the roster's id -> its job
  std::vector<SheetEntry> sheet;  // the contact sheet's portraits, in the pack's order
  std::size_t warned = 0;
  for (std::size_t j = 0; j < jobs.size(); ++j) {
    const progress::ImportedEntry& e = roster.entries[jobs[j].entry];
    if (jobs[j].result.ok) {
      made[e.id] = j;
    } else {
      leftOut.push_back({e.line, jobs[j].photo.filename().string() + " " + jobs[j].result.why, e.id, e.name, e.ref});
      std::error_code gone;
      fs::remove(players / (".new-" + std::to_string(j) + ".png"), gone);
    }
  }
  std::map<int, progress::LeftOut> leftOutById;  // an id no entry of the pack has, and who had it
  for (const progress::LeftOut& l : leftOut)
    if (l.id > 0 && !made.count(l.id)) leftOutById.emplace(l.id, l);
  std::vector<int> freeIds;
  for (int id = 1; id <= kRosterSize; ++id)
    if (!made.count(id)) freeIds.push_back(id);
  std::map<int, std::size_t> pack;  // the pack's id -> its job
  std::vector<std::string> moves;
  nlohmann::json moved = nlohmann::json::array();
  std::size_t nextFree = 0;
  for (const auto& [rosterId, j] : made) {
    const progress::ImportedEntry& e = roster.entries[jobs[j].entry];
    if (rosterId <= kRosterSize) {
      pack[rosterId] = j;
      continue;
    }
    if (nextFree == freeIds.size()) {
      leftOut.push_back({e.line,
                         "its id " + std::to_string(rosterId) + " is beyond the " + std::to_string(kRosterSize) +
                             " the game asks, and no id below is free for it",
                         rosterId, e.name, e.ref});
      continue;
    }
    const int to = freeIds[nextFree++];
    pack[to] = j;
    const auto had = leftOutById.find(to);
    const std::string of = had == leftOutById.end()
                               ? "which no line has"
                               : "left free by line " + std::to_string(had->second.line) +
                                     (who(had->second.name, had->second.ref).empty() ? "" : " " + who(had->second.name, had->second.ref));
    moves.push_back(rosterPath + " line " + std::to_string(e.line) + " " + who(e.name, e.ref) + ", id " +
                    std::to_string(rosterId) + " beyond the " + std::to_string(kRosterSize) +
                    " the game asks, takes the free id " + std::to_string(to) + " in " + bandOf(to) + ", " + of);
    moved.push_back({{"line", e.line}, {"id", rosterId}, {"packId", to}});
  }
  std::vector<int> missing;
  for (int id = 1; id <= kRosterSize; ++id)
    if (!pack.count(id)) missing.push_back(id);

  std::string tsv;
  std::set<long> ids;
  for (const auto& [id, j] : pack) {
    const progress::ImportedEntry& e = roster.entries[jobs[j].entry];
    fs::rename(players / (".new-" + std::to_string(j) + ".png"), players / (std::to_string(id) + ".png"), ec);
    if (ec) {
      std::cerr << kSay << "cannot write " << (players / (std::to_string(id) + ".png")).string() << ": " << ec.message() << "\n";
      return 2;
    }
    tsv += std::to_string(id) + "\t" + e.name + (e.ref.empty() ? "" : "\t" + e.ref) + "\n";
    ids.insert(id);
    const platform_images::Portrait& portrait = jobs[j].result;
    SheetEntry s{id, e.line, e.name, portrait.plan.how, portrait.preview,
                 platform_images::cropWarnings(portrait.plan, portrait.shownWidth, portrait.shownHeight, box.width, box.height)};
    for (const std::string& w : s.warnings) std::cerr << kSay << rosterPath << " line " << e.line << " " << who(e.name, e.ref) << ": " << w << "\n";
    warned += !s.warnings.empty();
    sheet.push_back(std::move(s));
  }
  const int inPack = static_cast<int>(pack.size());
  // What an earlier pack left under an id this one has not would only mislead; nothing but the
  // pack's own files goes (players/<n>.png in plain digits, the builder's temporaries).
  removeStalePortraits(players, ids);
  // Written whole under a temporary name, then renamed over the old one.
  auto writeWhole = [&](const std::string& name, const std::string& bytes) {
    const fs::path part = out / (name + ".part");
    fs::remove(part, ec);  // as for the portraits' temporaries
    std::ofstream f(part, std::ios::binary | std::ios::trunc);
    f << bytes;
    f.close();
    if (f) fs::rename(part, out / name, ec);
    if (!f || ec) {
      std::cerr << kSay << "cannot write " << (out / name).string() << (ec ? ": " + ec.message() : "") << "\n";
      return false;
    }
    return true;
  };
  if (!writeWhole("roster.tsv", tsv)) return 2;
  // Beside a pack that lacks ids, who had them, so that --check-content can name them as the
  // publisher knows them; a pack that lacks none has no such file.
  std::string lacking;
  auto cell = [](std::string text) {
    for (char& c : text)
      if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return text;
  };
  for (int m : missing)
    if (const auto had = leftOutById.find(m); had != leftOutById.end())
      lacking += std::to_string(m) + "\t" + std::to_string(had->second.line) + "\t" + cell(had->second.ref) + "\t" +
                 cell(had->second.name) + "\t" + cell(had->second.why) + "\n";
  if (lacking.empty()) {
    fs::remove(out / progress::kLeftOutFile, ec);
  } else if (!writeWhole(progress::kLeftOutFile, std::string(progress::kLeftOutHeader) + "\n" + lacking)) {
    return 2;
  }

  std::sort(leftOut.begin(), leftOut.end(), [](const auto& a, const auto& b) { return a.line < b.line; });
  for (const progress::LeftOut& l : leftOut) {
    const std::string named = who(l.name, l.ref);
    std::cerr << kSay << rosterPath << " line " << l.line << " left out: " << (named.empty() ? "" : named + ": ") << l.why
              << "\n";
  }
  for (const std::string& m : moves) std::cerr << kSay << m << "\n";
  // The ids the pack lacks, as the publisher's roster has them: who was left out, and what no line has.
  std::vector<int> leftFree, noLine;
  std::string whoLeft;
  for (int m : missing) {
    const auto had = leftOutById.find(m);
    if (had == leftOutById.end()) {
      noLine.push_back(m);
      continue;
    }
    leftFree.push_back(m);
    if (leftFree.size() <= progress::pack_rules::kListedItems)
      whoLeft += (whoLeft.empty() ? "" : ", ") + std::to_string(m) + " (line " + std::to_string(had->second.line) +
                 (who(had->second.name, had->second.ref).empty() ? "" : " " + who(had->second.name, had->second.ref)) + ")";
  }
  if (!leftFree.empty())
    std::cerr << kSay << "the pack has no entry for " << (leftFree.size() == 1 ? "id " : "ids ") << whoLeft
              << (leftFree.size() > progress::pack_rules::kListedItems
                      ? " and " + std::to_string(leftFree.size() - progress::pack_rules::kListedItems) + " more"
                      : "")
              << ", left out above; every other entry keeps its id\n";
  if (!noLine.empty() && noLine.size() < static_cast<std::size_t>(kRosterSize))
    std::cerr << kSay << "no line of " << rosterPath << " has " << (noLine.size() == 1 ? "id " : "ids ")
              << progress::pack_rules::listed(noLine) << "\n";
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  char took[32];
  std::snprintf(took, sizeof took, "%.1f s", seconds);
  std::cerr << kSay << "wrote " << out.string() << ": " << inPack << " players from "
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
  // The check speaks of the pack's lines; a name it finds fault with is said again as the
  // publisher's roster has it, by its line there, its name and its ref.
  {
    std::vector<std::size_t> jobOfLine;  // roster.tsv's line n (from 1) is jobOfLine[n - 1]
    for (const auto& [packId, j] : pack) jobOfLine.push_back(j);
    auto byRow = [&](const progress::PackProblem& p, const char* kind) {
      if (p.rule < progress::rule::nameGlyphs || p.rule > progress::rule::nameForm) return;
      std::size_t said = 0;
      for (int item : p.items) {
        if (item < 1 || static_cast<std::size_t>(item) > jobOfLine.size()) continue;
        if (++said > progress::pack_rules::kListedItems) {
          std::cerr << kSay << "and " << p.items.size() - progress::pack_rules::kListedItems << " more under rule "
                    << p.rule << "\n";
          break;
        }
        const progress::ImportedEntry& e = roster.entries[jobs[jobOfLine[static_cast<std::size_t>(item) - 1]].entry];
        std::cerr << kSay << rosterPath << " line " << e.line << " " << who(e.name, e.ref) << ": " << kind << "rule "
                  << p.rule << " (" << progress::ruleTitle(p.rule) << ")\n";
      }
    };
    for (const progress::PackProblem& p : check.problems) byRow(p, "");
    for (const progress::PackProblem& w : check.warnings) byRow(w, "warning: ");
  }
  if (asJson) {
    nlohmann::json doc{{"roster", rosterPath},
                       {"photos", photosPath},
                       {"out", out.string()},
                       {"entries", roster.entries.size() + roster.leftOut.size()},
                       {"players", inPack},
                       {"encoding", text.encoding},
                       {"leftOut", nlohmann::json::array()},
                       {"moved", moved},
                       {"missingIds", missing},
                       {"cropWarnings", nlohmann::json::array()},
                       {"check", reportJson(check)}};
    for (const progress::LeftOut& l : leftOut) {
      nlohmann::json one{{"line", l.line}, {"why", l.why}};
      if (l.id > 0) one["id"] = l.id;
      if (!l.name.empty()) one["name"] = l.name;
      if (!l.ref.empty()) one["ref"] = l.ref;
      doc["leftOut"].push_back(std::move(one));
    }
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
