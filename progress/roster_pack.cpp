// The check's words: each rule's title, a problem as one line, and the report of a whole pack. The
// rules themselves are roster_rules.cpp and picture_rules.cpp.
#include "progress/roster_pack.h"

#include "core/content_file.h"
#include "progress/pack_rules_shared.h"

namespace progress {
using namespace pack_rules;

// The limits of rules 1, 2, 11 and 12 are built from their constants and follow them. The 3 to 23
// characters and four words of rule 9, and the 64 bytes of rule 15, are written out, so they
// change by hand with designedForm and kMaxRef in roster_rules.cpp.
std::string ruleTitle(int n) {
  switch (n) {
    case rule::rosterFile: return "roster.tsv is a regular file of at most " + core::byteSize(core::kMaxRosterBytes);
    case rule::entryCount: return "exactly " + std::to_string(kRosterSize) + " entries";
    case rule::lineIds: return "the entry on line N has the id N, in plain digits";
    case rule::nameGiven: return "every entry has a name after a tab";
    case rule::nameUtf8: return "names are valid UTF-8";
    case rule::nameControl: return "names hold no control characters";
    case rule::nameGlyphs: return "the font draws every character of a name";
    case rule::nameFits: return "every name fits its answer button";
    case rule::nameForm:
      return "names of 3 to 23 characters: one to four words of letters and . - ' split by single spaces";
    case rule::picturePresent: return "every id has one picture players/<id>.png, .jpg or .webp";
    case rule::pictureFile: return "a picture is a regular file of at most " + core::byteSize(core::kMaxPictureBytes);
    case rule::pictureHeader:
      return "a picture is what its name says (PNG, JPEG or WebP) and of at most " +
             std::to_string(core::kMaxPictureSide) + "x" + std::to_string(core::kMaxPictureSide) + " pixels";
    case rule::pictureDecodes: return "a picture decodes whole";
    case rule::pictureShape: return "a picture has the shape of the photo box";
    case rule::refs: return "a ref is at most 64 bytes of text, and no two entries share one";
  }
  // Reached by a number without a case, such as the 0 a PackProblem starts with.
  return "unknown rule";
}

// Detail and items are each optional: a short roster gives "rule 2 (exactly 1000 entries): found
// 999", with no list after it.
std::string formatProblem(const PackProblem& problem) {
  std::string out = "rule " + std::to_string(problem.rule) + " (" + ruleTitle(problem.rule) + ")";
  if (!problem.detail.empty()) out += ": " + problem.detail;
  if (problem.items.empty()) return out;
  // "lines 5, 9" but "line 8", "ids 3, 4" but "id 7".
  std::string name = problem.itemsName;
  // Only the last letter goes, so itemsName has to be a plural made with a plain s. The size test
  // comes first because back() on an empty string is undefined.
  if (problem.items.size() == 1 && name.size() > 1 && name.back() == 's') name.pop_back();
  return out + ": " + name + " " + listed(problem.items);
}

std::vector<std::string> formatReport(const PackCheck& check) {
  const std::string dir = check.dir.string();
  // Roster rules are about roster.tsv, picture rules about the players folder.
  auto where = [&](const PackProblem& p) {
    // Only the rule number is read here, which is why a note can be passed below as a PackProblem
    // with nothing else filled in.
    return (check.dir / (rule::isPictureRule(p.rule) ? "players" : "roster.tsv")).string();
  };
  std::vector<std::string> lines;
  for (const PackNote& n : check.notes)
    lines.push_back("content: " + where(PackProblem{n.rule, {}, {}}) + ": note: " + n.text);
  for (const PackProblem& p : check.problems) lines.push_back("content: " + where(p) + ": " + formatProblem(p));
  for (const PackProblem& w : check.warnings)
    lines.push_back("content: " + where(w) + ": warning: " + formatProblem(w));

  // Without the picture check the count would be a misleading 0, so it is left out.
  const std::string counts = std::to_string(check.players) + " players" +
                             (check.picturesChecked ? ", " + std::to_string(check.pictures) + " pictures" : "");
  if (!check.ok())
    lines.push_back("content: " + dir + " cannot be used (" + std::to_string(check.problems.size()) +
                    (check.problems.size() == 1 ? " problem)" : " problems)"));
  else if (!check.warnings.empty())
    lines.push_back("content: " + dir + " can be used, with warnings (" + counts + ")");
  else
    lines.push_back("content: " + dir + " is good (" + counts + ")");
  return lines;
}

}  // namespace progress
