// The pictures' rules: one picture players/<id>.png, .jpg or .webp for every id, a regular file
// of bounded size, what its name says it is, of bounded pixels, decoding whole, in the photo box's
// shape; checked on every core, said in id order.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <set>
#include <thread>
#include <utility>

#include "core/content_file.h"
#include "progress/pack_rules_shared.h"
#include "progress/roster_pack.h"

namespace progress {
namespace fs = std::filesystem;
using namespace pack_rules;

namespace {

// What one picture file is found to be; made on any thread, read in id order.
struct PictureOutcome {
  enum class Kind { good, missing, several, badFile, wrongFormat, oversized, undecodable } kind = Kind::good;
  std::string why;  // several, badFile, wrongFormat, undecodable
  std::uint32_t width = 0, height = 0;
};

// What a picture under `name` should be and is not: "a JPEG under a .png name, not a PNG".
std::string wrongFormat(const std::string& name, std::string_view bytes) {
  const std::string expected(core::pictureFormatOfName(name));
  const std::string_view found = core::pictureFormat(bytes);
  if (found.empty()) return "not a " + expected + " (no " + expected + " signature and header)";
  if (found == expected) return "a " + expected + " without a complete header";
  return "a " + std::string(found) + " under a " + name.substr(name.rfind('.')) + " name, not a " + expected;
}

PictureOutcome checkPicture(const fs::path& file, const PackOptions& options) {
  PictureOutcome out;
  using Kind = PictureOutcome::Kind;
  const core::ContentFile content = core::readContentFile(file.string(), core::kMaxPictureBytes);
  if (content.fault == core::ContentFile::Fault::missing) {
    out.kind = Kind::missing;
    return out;
  }
  if (!content.ok()) {
    out.kind = Kind::badFile;
    out.why = content.why;
    return out;
  }
  const std::string name = file.filename().string();
  const std::optional<core::PictureSize> size = core::pictureSize(content.bytes);
  if (!size || core::pictureFormat(content.bytes) != core::pictureFormatOfName(name)) {
    out.kind = Kind::wrongFormat;
    out.why = wrongFormat(name, content.bytes);
    return out;
  }
  out.width = size->width;
  out.height = size->height;
  if (size->width > static_cast<std::uint32_t>(core::kMaxPictureSide) ||
      size->height > static_cast<std::uint32_t>(core::kMaxPictureSide) || size->width == 0 || size->height == 0) {
    out.kind = Kind::oversized;
    return out;
  }
  if (options.decode) {
    if (std::string why = options.decode(content.bytes); !why.empty()) {
      out.kind = Kind::undecodable;
      out.why = std::move(why);
    }
  }
  return out;
}

// Runs work(i) for i in [0, count) on `threads` threads (0: one per core).
void forEachIndex(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work) {
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, count));
  std::atomic<std::size_t> next{0};
  auto run = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < count;) work(i);
  };
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(run);
  run();
  for (std::thread& t : pool) t.join();
}

// The names a player's picture may have, one of them per id: what the game looks for.
constexpr const char* kPictureNames[] = {".png", ".jpg", ".webp"};

bool isPictureName(const std::string& name, int id) {
  for (const char* ext : kPictureNames)
    if (name == std::to_string(id) + ext) return true;
  return false;
}

// The files of the players folder by the id they start with: those under a picture's name
// ("17.png", "17.jpg", "17.webp") and those under any other ("17.PNG", "17.jpeg", "017.png").
struct PlayerFiles {
  std::map<int, std::vector<std::string>> pictures, others;
};

PlayerFiles playerFiles(const fs::path& players) {
  PlayerFiles out;
  std::error_code ec;
  for (fs::directory_iterator it(players, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos) continue;
    const std::string_view stem = std::string_view(name).substr(0, dot);
    int id = plainId(stem);
    if (id > 0 && isPictureName(name, id)) {
      out.pictures[id].push_back(name);
      continue;
    }
    // "017.png" is id 17 under another name.
    const std::size_t digits = stem.find_first_not_of('0');
    if (id <= 0 && digits != std::string_view::npos) id = plainId(stem.substr(digits));
    if (id > 0) out.others[id].push_back(name);
  }
  for (auto* byId : {&out.pictures, &out.others})
    for (auto& [id, names] : *byId) std::sort(names.begin(), names.end());
  return out;
}

std::string aspect(int w, int h) {
  int a = w, b = h;
  while (b) a = std::exchange(b, a % b);
  return a ? std::to_string(w / a) + ":" + std::to_string(h / a) : "?";
}

void checkPictures(const fs::path& dir, const std::vector<footballPlayer>& players, const PackOptions& options,
                   PackCheck& check) {
  std::vector<int> ids;
  std::set<int> seen;
  for (const footballPlayer& p : players)
    if (p.id > 0 && seen.insert(p.id).second) ids.push_back(p.id);
  using Kind = PictureOutcome::Kind;
  const PlayerFiles files = playerFiles(dir / "players");
  std::vector<PictureOutcome> outcomes(ids.size());
  forEachIndex(ids.size(), options.threads, [&](std::size_t i) {
    const auto found = files.pictures.find(ids[i]);
    if (found == files.pictures.end()) {
      outcomes[i].kind = Kind::missing;
    } else if (found->second.size() > 1) {
      // The game would show one of them and the publisher could not tell which.
      outcomes[i].kind = Kind::several;
      std::string names;
      for (std::size_t k = 0; k < found->second.size(); ++k)
        names += (k == 0 ? "" : k + 1 == found->second.size() ? " and " : ", ") + found->second[k];
      outcomes[i].why = "more than one picture for an id (" + names + ")";
    } else {
      outcomes[i] = checkPicture(dir / "players" / found->second.front(), options);
    }
  });

  std::vector<int> missing, missingWithOther, undecodable, odd;
  std::map<std::string, std::vector<int>> several;    // by the first names: "more than one picture ..."
  std::map<std::string, std::vector<int>> badFiles;   // by what is wrong: "is a FIFO, not a regular file"
  std::map<std::string, std::vector<int>> notPng;     // by what it is instead: "a JPEG under a .png name, ..."
  std::map<std::string, std::vector<int>> oversized;  // by what the header says: "20000x20000"
  std::string firstDecodeError, firstOdd, firstOther, firstSeveral;
  const auto& others = files.others;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const PictureOutcome& o = outcomes[i];
    const int id = ids[i];
    switch (o.kind) {
      case Kind::missing:
        if (const auto it = others.find(id); it != others.end()) {
          if (firstOther.empty()) firstOther = it->second.front();
          missingWithOther.push_back(id);
        } else {
          missing.push_back(id);
        }
        break;
      case Kind::several:
        if (firstSeveral.empty()) firstSeveral = o.why;
        several[firstSeveral].push_back(id);
        break;
      case Kind::badFile: badFiles[o.why].push_back(id); break;
      case Kind::wrongFormat: notPng[o.why].push_back(id); break;
      case Kind::oversized: oversized[std::to_string(o.width) + "x" + std::to_string(o.height)].push_back(id); break;
      case Kind::undecodable:
        if (firstDecodeError.empty()) firstDecodeError = "id " + std::to_string(id) + ": " + o.why;
        undecodable.push_back(id);
        break;
      case Kind::good:
        ++check.pictures;
        if (options.photoWidth > 0 && options.photoHeight > 0) {
          // More than 2% off the box's shape shows: that much of the picture is cropped away.
          const double w = o.width, h = o.height, bw = options.photoWidth, bh = options.photoHeight;
          if (std::abs(w * bh - h * bw) > 0.02 * h * bw) {
            if (firstOdd.empty()) firstOdd = "id " + std::to_string(id) + " is " + std::to_string(o.width) + "x" +
                                             std::to_string(o.height);
            odd.push_back(id);
          }
        }
        break;
    }
  }
  addIfAny(check.problems, rule::picturePresent, std::move(missing), "missing", "ids");
  addIfAny(check.problems, rule::picturePresent, std::move(missingWithOther),
           "missing, but a photo under another name is there (" + firstOther + ")", "ids");
  for (auto& [why, list] : several) addIfAny(check.problems, rule::picturePresent, std::move(list), why, "ids");
  for (auto& [why, list] : badFiles) addIfAny(check.problems, rule::pictureFile, std::move(list), why, "ids");
  bool otherFormat = false;
  for (auto& [why, list] : notPng) {
    otherFormat |= why.find(" name, not a ") != std::string::npos;
    addIfAny(check.problems, rule::pictureHeader, std::move(list), why, "ids");
  }
  if (!missingWithOther.empty() || otherFormat) check.notes.push_back({rule::picturePresent, kMakePackHint});
  for (auto& [dims, list] : oversized)
    addIfAny(check.problems, rule::pictureHeader, std::move(list), "the header says " + dims, "ids");
  addIfAny(check.problems, rule::pictureDecodes, std::move(undecodable), "does not decode (" + firstDecodeError + ")",
           "ids");
  if (!odd.empty())
    addIfAny(check.warnings, rule::pictureShape, std::move(odd),
             "not the shape of the " + std::to_string(options.photoWidth) + "x" + std::to_string(options.photoHeight) +
                 " box (" + aspect(options.photoWidth, options.photoHeight) + "), so it shows cropped to cover it (" +
                 firstOdd + ")",
             "ids");
}

// The ids the roster lacks, as the pack builder's left-out.tsv says who had them: "id 5 was
// roster line 6, "Ali Veli" (ref P-5), left out: no photo ...". Missing ids stay rule 3's problem.
void noteLeftOut(const fs::path& dir, const std::vector<footballPlayer>& players, PackCheck& check) {
  const core::ContentFile file = core::readContentFile((dir / kLeftOutFile).string(), core::kMaxRosterBytes);
  if (!file.ok()) return;
  std::set<int> present;
  for (const footballPlayer& p : players) present.insert(p.id);
  std::size_t said = 0, more = 0;
  for (std::string_view line : splitLines(file.bytes)) {
    std::vector<std::string_view> cells;
    for (std::size_t start = 0;;) {
      const std::size_t tab = line.find('\t', start);
      cells.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
      if (tab == std::string_view::npos) break;
      start = tab + 1;
    }
    const int id = plainId(cells[0]);
    if (cells.size() < 5 || id < 1 || id > kRosterSize || present.count(id)) continue;  // the header, or since mended
    const auto text = [](std::string_view cell) {
      const auto chars = decodeUtf8(cell);
      return chars && std::none_of(chars->begin(), chars->end(), [](char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); });
    };
    if (++said > kListedItems) {
      ++more;
      continue;
    }
    std::string who = text(cells[3]) && !cells[3].empty() ? ", \"" + std::string(cells[3]) + "\"" : "";
    if (text(cells[2]) && !cells[2].empty()) who += " (ref " + std::string(cells[2]) + ")";
    check.notes.push_back({rule::lineIds, "id " + std::to_string(id) + " is missing: the pack builder left out roster line " +
                                              std::string(cells[1].substr(0, 12)) + who + ": " +
                                              (text(cells[4]) ? std::string(cells[4].substr(0, 300)) : "")});
  }
  if (more) check.notes.push_back({rule::lineIds, "and " + std::to_string(more) + " more in " + (dir / kLeftOutFile).string()});
}

}  // namespace

PackCheck checkPack(const fs::path& dir, const PackOptions& options) {
  PackCheck check;
  check.dir = dir;
  check.picturesChecked = options.pictures;

  const core::ContentFile roster = core::readContentFile((dir / "roster.tsv").string(), core::kMaxRosterBytes);
  if (!roster.ok()) {
    check.problems.push_back({rule::rosterFile, roster.why, {}});
    return check;
  }
  RosterCheck names = checkRoster(roster.bytes, options.drawing);
  check.players = names.players.size();
  check.problems = std::move(names.problems);
  check.warnings = std::move(names.warnings);
  check.notes = std::move(names.notes);
  noteLeftOut(dir, names.players, check);
  if (options.pictures) checkPictures(dir, names.players, options, check);
  return check;
}

}  // namespace progress
