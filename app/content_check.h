#pragma once
// The content pack check, with what only the app has: the font the names are drawn in, the
// answer labels of the game scene they must fit, and a PNG decoder.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "progress/roster_pack.h"

namespace app {

// AnswerText0..AnswerText3 of a scene file: each one's rect width and the smallest size its
// text may shrink to on one line (its "minSize", else its "size"). Empty, with the reason in
// `why`, when the file has none of them.
std::vector<progress::AnswerLabel> answerLabels(const std::string& sceneFile, std::string* why);

// The photo box of the game scene (QuizPhoto's rect): the size pictures are drawn at. 0x0 when
// the scene has none.
struct PhotoBox {
  int width = 0, height = 0;
};
PhotoBox photoBox(const std::string& sceneDir);

// Every rule, every picture decoded on all cores.
progress::PackCheck checkPackFully(const std::string& packDir, const std::string& sceneDir);

// The report as one JSON document, every item of every list: what --format json prints.
nlohmann::json reportJson(const progress::PackCheck& check);

// --check-content DIR: checkPackFully, the report on standard output as lines or (asJson) as one
// JSON document with every item listed. 0 when the pack can be played (warnings allowed), 2 when
// it cannot.
int checkContent(const std::string& packDir, const std::string& sceneDir, bool asJson = false);

// Before a game starts: the roster rules, the font's glyphs and the fit of every name, but no
// picture (those only show blank when broken). 0, or 2 with the report on standard error.
int checkRosterAtStart(const std::string& packDir, const std::string& sceneDir);

}  // namespace app
