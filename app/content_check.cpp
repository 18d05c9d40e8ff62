#include "app/content_check.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/data_paths.h"
#include "app/game.h"
#include "build_settings.h"
#include "core/content_file.h"
#include "core/types.h"
#include "platform/sdl/font_metrics.h"
#include "platform/sdl/picture_file.h"
#include "platform/sdl/png_rows.h"
#include "runtime/json_depth.h"
#include "runtime/scene_loader.h"

namespace app {
namespace {

using nlohmann::json;

// The walk goes at most as deep as the scene loader lets objects nest; a deeper file is refused
// by the loader, with the file named, before the game starts.
void findLabels(const json& objects, std::vector<progress::AnswerLabel>& out, int depth = 1) {
  if (!objects.is_array() || depth > runtime::kMaxObjectDepth) return;
  for (const json& o : objects) {
    if (!o.is_object()) continue;
    // A name that is no text is the loader's to report (file, object and field named).
    const auto found = o.find("name");
    const std::string name = found != o.end() && found->is_string() ? found->get<std::string>() : std::string();
    if (name.size() == 11 && name.starts_with("AnswerText") && name[10] >= '0' && name[10] <= '3' &&
        o.contains("rect") && o["rect"].is_array() && o["rect"].size() == 4 && o["rect"][2].is_number() &&
        o.contains("text") && o["text"].is_object()) {
      const json& t = o["text"];
      progress::AnswerLabel label;
      label.name = name;
      // A text with a minSize shrinks down to it on one line (and wraps only beyond); one
      // without stays at its size.
      const double size = t.contains("size") && t["size"].is_number() ? t["size"].get<double>() : 48.0;
      const double smallest = t.contains("minSize") && t["minSize"].is_number() ? t["minSize"].get<double>() : size;
      label.minSize = static_cast<int>(std::lround(smallest));
      label.width = o["rect"][2].get<float>();
      out.push_back(label);
    }
    if (o.contains("children")) findLabels(o["children"], out, depth + 1);
  }
}

std::string gameSceneFile(const std::string& sceneDir) {
  const std::string dir = sceneDir.empty() ? gameData().scenes : sceneDir;
  const auto files = findSceneFiles(dir);
  const auto it = files.find(scenes::game);
  return it == files.end() ? dir + "/2-<name>.json" : it->second;
}

// The font and the labels, for rules 7 and 8. What cannot be had is said as a warning: the pack
// is not at fault when the game's own font or scene is.
struct Drawing {
  platform_sdl::FontMetrics font{build_settings::fontPath};
  progress::NameDrawing names;
  std::vector<progress::PackProblem> notChecked;
  std::string measuredName;  // the last name measured, at that size, that wide
  int measuredSize = -1;
  float measuredWidth = 0;

  explicit Drawing(const std::string& sceneDir) {
    if (!font.ok()) {
      notChecked.push_back({progress::rule::nameGlyphs, "not checked: " + font.error(), {}});
      notChecked.push_back({progress::rule::nameFits, "not checked: " + font.error(), {}});
      return;
    }
    names.draws = [this](char32_t c) { return font.draws(c); };
    // The four answer labels ask for each name at the same size in turn: measured once (the check
    // runs beside every window's start).
    names.width = [this](const std::string& s, int size) {
      if (size != measuredSize || s != measuredName) {
        measuredName = s;
        measuredSize = size;
        measuredWidth = static_cast<float>(font.width(s, size));
      }
      return measuredWidth;
    };
    std::string why;
    names.labels = answerLabels(gameSceneFile(sceneDir), &why);
    if (names.labels.empty()) notChecked.push_back({progress::rule::nameFits, "not checked: " + why, {}});
  }
};

// The rect of the named object, searched as deep as the loader lets objects nest.
const json* findObject(const json& objects, const std::string& name, int depth = 1) {
  if (!objects.is_array() || depth > runtime::kMaxObjectDepth) return nullptr;
  for (const json& o : objects) {
    if (!o.is_object()) continue;
    const auto found = o.find("name");
    if (found != o.end() && found->is_string() && found->get_ref<const std::string&>() == name) return &o;
    if (o.contains("children"))
      if (const json* inner = findObject(o["children"], name, depth + 1)) return inner;
  }
  return nullptr;
}

// A scene file as the loader takes it: a regular file within the loader's size and depth (a FIFO
// is never opened to wait, /dev/zero never read without end), then parsed. Discarded, with the
// reason in `why`, otherwise; the loader reports such a file, named, when the game starts.
json readSceneJson(const std::string& file, std::string* why) {
  const core::ContentFile read = core::readContentFile(file, runtime::kMaxSceneBytes);
  const auto refuse = [&](const std::string& problem) {
    if (why) *why = file + " " + problem;
    return json(json::value_t::discarded);
  };
  if (!read.ok()) return refuse(read.why);
  if (runtime::jsonNestingDepth(read.bytes) > runtime::kMaxJsonDepth) return refuse("nests too deep");
  const json scene = json::parse(read.bytes, nullptr, /*allow_exceptions=*/false);
  return scene.is_discarded() ? refuse("cannot be read as JSON") : scene;
}

json problemJson(const progress::PackCheck& check, const progress::PackProblem& p) {
  return {{"rule", p.rule},
          {"title", progress::ruleTitle(p.rule)},
          {"file", (check.dir / (progress::rule::isPictureRule(p.rule) ? "players" : "roster.tsv")).string()},
          {"detail", p.detail},
          {"itemsName", p.itemsName},
          {"items", p.items}};
}

}  // namespace

// The whole report as one JSON document: every item of every list, nothing cut.
json reportJson(const progress::PackCheck& check) {
  json out{{"dir", check.dir.string()},
           {"players", check.players},
           {"usable", check.ok()},
           {"good", check.ok() && check.warnings.empty()},
           {"notes", json::array()},
           {"problems", json::array()},
           {"warnings", json::array()}};
  if (check.picturesChecked) out["pictures"] = check.pictures;
  for (const progress::PackNote& n : check.notes) out["notes"].push_back({{"rule", n.rule}, {"text", n.text}});
  for (const progress::PackProblem& p : check.problems) out["problems"].push_back(problemJson(check, p));
  for (const progress::PackProblem& w : check.warnings) out["warnings"].push_back(problemJson(check, w));
  out["summary"] = progress::formatReport(check).back();
  return out;
}

PhotoBox photoBox(const std::string& sceneDir) {
  PhotoBox box;
  const json scene = readSceneJson(gameSceneFile(sceneDir), nullptr);
  if (!scene.is_object() || !scene.contains("objects")) return box;
  const json* photo = findObject(scene["objects"], "QuizPhoto");
  if (!photo || !photo->contains("rect") || !(*photo)["rect"].is_array() || (*photo)["rect"].size() != 4) return box;
  const json& r = (*photo)["rect"];
  if (!r[2].is_number() || !r[3].is_number()) return box;
  box.width = static_cast<int>(std::lround(r[2].get<double>()));
  box.height = static_cast<int>(std::lround(r[3].get<double>()));
  return box;
}

std::vector<progress::AnswerLabel> answerLabels(const std::string& sceneFile, std::string* why) {
  std::vector<progress::AnswerLabel> labels;
  const json scene = readSceneJson(sceneFile, why);
  if (scene.is_discarded()) return labels;
  if (scene.is_object() && scene.contains("objects")) findLabels(scene["objects"], labels);
  if (labels.empty() && why) *why = sceneFile + " has no answer labels AnswerText0..AnswerText3";
  return labels;
}

progress::PackCheck checkPackFully(const std::string& packDir, const std::string& sceneDir) {
  Drawing drawing(sceneDir);
  progress::PackOptions options;
  options.pictures = true;
  options.drawing = &drawing.names;
  // Every row of every picture, on all cores, keeping none of them. A decoder that fails says why
  // through SDL's error, which SDL keeps per thread: what a check's own thread kept goes with the
  // picture, or every thread of the check would leave its error behind when it ends.
  options.decode = [checking = std::this_thread::get_id()](std::string_view bytes) {
    std::string why = platform_sdl::pictureDecodeFault(bytes);
    if (std::this_thread::get_id() != checking) platform_sdl::releaseThreadState();
    return why;
  };
  const PhotoBox box = photoBox(sceneDir);
  options.photoWidth = box.width;
  options.photoHeight = box.height;
  progress::PackCheck report = progress::checkPack(packDir, options);
  if (report.players > 0)
    report.warnings.insert(report.warnings.begin(), drawing.notChecked.begin(), drawing.notChecked.end());
  return report;
}

int checkContent(const std::string& packDir, const std::string& sceneDir, bool asJson) {
  // No folder at all is said as such: its roster.tsv being missing would send the publisher
  // looking for a file in a folder that is not there.
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::status(packDir, ec);
  if (!std::filesystem::is_directory(st)) {
    progress::PackCheck report;
    report.dir = packDir;
    const std::string why = st.type() == std::filesystem::file_type::not_found ? "is not there (no such folder)"
                            : std::filesystem::exists(st)                        ? "is not a folder"
                                                                                 : "cannot be looked at (" + ec.message() + ")";
    report.problems.push_back({progress::rule::rosterFile, why, {}});
    if (asJson) {
      json doc = reportJson(report);
      doc["problems"][0]["file"] = packDir;
      std::cout << doc.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
    } else {
      std::cout << "pitchquiz: content: " << packDir << " " << why << "\n"
                << "pitchquiz: " << progress::formatReport(report).back() << "\n";
    }
    return 2;
  }
  const progress::PackCheck report = checkPackFully(packDir, sceneDir);
  if (asJson) {
    // A pack's path may be any bytes: what is no UTF-8 is written as U+FFFD, not refused.
    std::cout << reportJson(report).dump(2, ' ', false, json::error_handler_t::replace) << "\n";
    return report.ok() ? 0 : 2;
  }
  const std::vector<std::string> lines = progress::formatReport(report);
  // Every line the program prints starts with its name; the JSON listing is data and has none.
  for (const std::string& line : lines) std::cout << "pitchquiz: " << line << "\n";
  if (std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.ends_with(" more"); }))
    std::cout << "pitchquiz: content: the lists above stop at 20 items; --format json lists every one\n";
  return report.ok() ? 0 : 2;
}

int checkRosterAtStart(const std::string& packDir, const std::string& sceneDir) {
  Drawing drawing(sceneDir);
  progress::PackOptions options;
  options.drawing = &drawing.names;
  const progress::PackCheck report = progress::checkPack(packDir, options);
  if (report.ok()) return 0;
  std::cerr << "pitchquiz: the content pack cannot be played\n";
  for (const std::string& line : progress::formatReport(report)) std::cerr << "pitchquiz: " << line << "\n";
  return 2;
}

}  // namespace app
