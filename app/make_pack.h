#pragma once
// --make-pack ROSTER PHOTOS OUT: a content pack made from what a publisher has, a roster in CSV
// or TSV in whatever encoding a spreadsheet saved it (app/make_pack_encoding.h,
// progress/roster_import.h) and a folder of photos named by id (17.jpg, 17.HEIC, in any format
// the linked libvips loads), each made into the portrait the game draws
// (platform/images/portrait_maker.h). Each entry keeps the roster's id in the pack, a spare
// beyond 1000 taking an id left free, and its ref (the publisher's own id) beside it.
#include <string>

namespace app {

// Writes OUT/roster.tsv and OUT/players/<id>.png (and OUT/left-out.tsv when ids are missing), on all cores with a progress bar on standard
// error; then one line per roster entry it could not use and a summary, and checks the pack it
// made as --check-content does (asJson: all of it as one JSON document on standard output).
// Each portrait is cropped by the rule `crop` names (platform/images/portrait_crop.h) or the
// entry's focus; a crop that leaves much out or blows a photo up is said on the entry's line,
// and a contact sheet of them all is written beside OUT (app/contact_sheet.h).
// 0 when that pack can be played, 2 when it cannot (or nothing could be made).
int makePack(const std::string& roster, const std::string& photos, const std::string& out,
             const std::string& sceneDir, bool asJson = false, const std::string& crop = "face");

}  // namespace app
