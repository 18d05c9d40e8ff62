#pragma once
// --make-pack ROSTER PHOTOS OUT: a content pack made from what a publisher has, a roster in CSV
// or TSV (progress/roster_import.h) and a folder of photos named by id (17.jpg, 17.JPEG, 17.png,
// 17.webp), each made into the portrait the game draws (platform/images/portrait_maker.h).
#include <string>

namespace app {

// Writes OUT/roster.tsv and OUT/players/<id>.png, on all cores with a progress bar on standard
// error; then one line per roster entry it could not use and a summary, and checks the pack it
// made as --check-content does (asJson: all of it as one JSON document on standard output).
// Each portrait is cropped by the rule `crop` names (platform/images/portrait_crop.h) or the
// entry's focus; a crop that leaves much out or blows a photo up is said on the entry's line,
// and a contact sheet of them all is written beside OUT (app/contact_sheet.h).
// 0 when that pack can be played, 2 when it cannot (or nothing could be made).
int makePack(const std::string& roster, const std::string& photos, const std::string& out,
             const std::string& sceneDir, bool asJson = false, const std::string& crop = "face");

}  // namespace app
