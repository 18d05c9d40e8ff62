#include "app/content_check.h"

#include <cmath>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

#include "app/data_paths.h"
#include "app/game.h"
#include "build_settings.h"
#include "core/types.h"
#include "platform/sdl/font_metrics.h"
#include "platform/sdl/picture_file.h"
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

  explicit Drawing(const std::string& sceneDir) {
    if (!font.ok()) {
      notChecked.push_back({progress::rule::nameGlyphs, "not checked: " + font.error(), {}});
      notChecked.push_back({progress::rule::nameFits, "not checked: " + font.error(), {}});
      return;
    }
    names.draws = [this](char32_t c) { return font.draws(c); };
    names.width = [this](const std::string& s, int size) { return static_cast<float>(font.width(s, size)); };
    std::string why;
    names.labels = answerLabels(gameSceneFile(sceneDir), &why);
    if (names.labels.empty()) notChecked.push_back({progress::rule::nameFits, "not checked: " + why, {}});
  }
};

}  // namespace

std::vector<progress::AnswerLabel> answerLabels(const std::string& sceneFile, std::string* why) {
  std::vector<progress::AnswerLabel> labels;
  std::ifstream in(sceneFile);
  const json scene = json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (scene.is_discarded()) {
    if (why) *why = sceneFile + " cannot be read as JSON";
    return labels;
  }
  if (scene.contains("objects")) findLabels(scene["objects"], labels);
  if (labels.empty() && why) *why = sceneFile + " has no answer labels AnswerText0..AnswerText3";
  return labels;
}

int checkContent(const std::string& packDir, const std::string& sceneDir) {
  Drawing drawing(sceneDir);
  progress::PackOptions options;
  options.pictures = true;
  options.drawing = &drawing.names;
  options.decode = [](std::string_view bytes) {
    std::string why;
    return platform_sdl::decodePicture(bytes, &why) ? std::string() : why;
  };
  progress::PackCheck report = progress::checkPack(packDir, options);
  if (report.players > 0)
    report.warnings.insert(report.warnings.begin(), drawing.notChecked.begin(), drawing.notChecked.end());
  for (const std::string& line : progress::formatReport(report)) std::cout << line << "\n";
  return report.ok() ? 0 : 2;
}

int checkRosterAtStart(const std::string& packDir, const std::string& sceneDir) {
  Drawing drawing(sceneDir);
  progress::PackOptions options;
  options.drawing = &drawing.names;
  const progress::PackCheck report = progress::checkPack(packDir, options);
  if (report.ok()) return 0;
  std::cerr << "pitchquiz: the content pack cannot be played\n";
  for (const std::string& line : progress::formatReport(report)) std::cerr << line << "\n";
  return 2;
}

}  // namespace app
