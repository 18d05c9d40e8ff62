// The content pack check: the roster rules, names in any language, the pictures, content files
// that are not what they claim, and the messages printed for them.
#include <sys/stat.h>

#include <atomic>
#include <functional>
#include <optional>
#include <map>
#include <set>

#include "core/content_file.h"
#include "progress/roster_pack.h"
#include "progress_support.h"
#include "tests/support/bounded_run.h"

namespace progress_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Feeds made-up rosters, pictures and whole packs to the content checks and compares the printed
// messages, so their wording and order are part of what is tested. Roster tests edit a good list
// of 1000 lines, join it and pass the bytes to checkRoster. Pack tests start from a temporary
// directory holding such a roster and 1000 header-only pictures, spoil some of them, and compare
// what formatReport makes of checkPack. Cases with files that could block a reader or never end go
// through a bounded child. Small builders produce just enough PNG, JPEG and WebP bytes for a size
// to be read from the header.
std::vector<std::string> lines(const std::vector<progress::PackProblem>& problems) {
  std::vector<std::string> out;
  for (const auto& p : problems) out.push_back(progress::formatProblem(p));
  return out;
}

// Takes the title from the checker's own ruleTitle, so rewording a title does not break the
// expected messages, while renumbering a rule or changing a detail does.
std::string rule(int n) { return "rule " + std::to_string(n) + " (" + progress::ruleTitle(n) + ")"; }

// Bytes seen through a view that ends exactly where they end, as a file's bytes or a fuzzer's
// input are. What follows in memory is continuation bytes, not the terminating NUL a std::string
// keeps: a decoder that reads past its input finds a sequence to complete there, and says so.
class ExactView {
 public:
  // Three continuation bytes are enough to complete the longest sequence, a four-byte one cut
  // after its lead. size_ comes from the original bytes, so the extra three lie outside the view.
  explicit ExactView(std::string_view bytes) : buf_(std::string(bytes) + "\x80\x80\x80"), size_(bytes.size()) {}
  // The view points into buf_ and must not outlive this object. A temporary ExactView therefore
  // serves only within the expression that creates it.
  std::string_view view() const { return {buf_.data(), size_}; }

 private:
  std::string buf_;
  std::size_t size_;
};

TEST(RosterRules, DemoRosterKeepsTheRulesWithThreeRepeatedNames) {
  const core::ContentFile file = core::readContentFile((assetsDir() / "roster.tsv").string(), core::kMaxRosterBytes);
  ASSERT_TRUE(file.ok()) << file.why;
  const progress::RosterCheck check = progress::checkRoster(file.bytes);
  EXPECT_THAT(lines(check.problems), IsEmpty());
  EXPECT_THAT(lines(check.warnings), IsEmpty());
  // Stops the test here on a wrong count, as the name counts below are worked out for exactly 1000
  // players.
  ASSERT_EQ(check.players.size(), 1000u);

  std::map<std::string, std::vector<int>> idsByName;
  for (const auto& p : check.players) idsByName[p.name].push_back(p.id);
  // 997 different names over 1000 players: 994 borne once and 3 borne twice, since 994 + 3 * 2 =
  // 1000.
  EXPECT_EQ(idsByName.size(), 997u);
  int repeated = 0;
  for (const auto& [name, ids] : idsByName) {
    // Without this bound the same 997 could come from one name borne by four players.
    EXPECT_LE(ids.size(), 2u) << name;
    repeated += ids.size() == 2;
  }
  EXPECT_EQ(repeated, 3);
}

TEST(RosterRules, StrictUtf8) {
  // Both ends of the range are here: empty input decodes to an empty string rather than to a
  // failure, and U+10FFFF is the last code point. A U+FFFD that really stands in the input is an
  // ordinary character, not a sign of bad bytes.
  const std::vector<std::pair<std::string, std::u32string>> good{
      {"", U""},
      {"Abc", U"Abc"},
      {"\xC3\xA7", U"\u00E7"},                // ç
      {"\xC4\xB0\xC4\xB1", U"\u0130\u0131"},  // İı
      {"\xE2\x82\xAC", U"\u20AC"},
      {"\xEF\xBF\xBD", U"\uFFFD"},
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
      {"\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
  };
  for (const auto& [bytes, chars] : good) EXPECT_EQ(progress::decodeUtf8(ExactView(bytes).view()), chars) << bytes;
  // The overlong forms would give a plausible value if only the bits were put together: E0 9F BF
  // gives U+07FF, which belongs in two bytes. F4 90 80 80 would give 0x110000, one past the last
  // code point. The cut ones rely on ExactView: E2 82 followed by its 80 would read as U+2080.
  const std::vector<std::pair<const char*, std::string>> bad{
      {"overlong NUL", "\xC0\x80"},         {"overlong /", "\xC1\xAF"},
      {"overlong 3-byte", "\xE0\x80\xAF"},  {"overlong U+07FF", "\xE0\x9F\xBF"},
      {"overlong 4-byte", "\xF0\x8F\xBF\xBF"}, {"surrogate D800", "\xED\xA0\x80"},
      {"surrogate DFFF", "\xED\xBF\xBF"},   {"above U+10FFFF", "\xF4\x90\x80\x80"},
      {"F5 lead", "\xF5\x80\x80\x80"},      {"FF", "\xFF"},
      {"stray continuation", "A\x80"},      {"cut 2-byte", "Ann \xC3"},
      {"cut 3-byte after 1", "\xE2"},        {"cut 3-byte after 2", "\xE2\x82"},
      {"cut 4-byte after 1", "Ab\xF0"},      {"cut 4-byte after 2", "\xF0\x9F"},
      {"cut 4-byte after 3", "\xF0\x9F\x98"}, {"ASCII after lead", "\xC3("},
      {"Latin-1 text", "Jos\xE9"},
  };
  for (const auto& [what, bytes] : bad) EXPECT_FALSE(progress::decodeUtf8(ExactView(bytes).view())) << what;
}

TEST(RosterRules, DesignedFormCountsCharactersAndTakesLettersOfManyScripts) {
  // The edges of the form are among these: three characters (Abe), 23 characters, and four words.
  const std::vector<std::string> good{"M. Okonkwe", "Dario Velkan", "Jon-Eric Sammet", "Tomas O'Brann", "Tomas O\u2019Brann",
                                      "Abe", "Ab Cd Ef Gh", "Velinho", std::string(23, 'x'), "Jos\u00E9 Luis",
                                      "\u00C7a\u011Flar Y\u0131ld\u0131zo\u011Flu", "\u0130lkay \u015Eahinkaya",
                                      "\u00D6mer \u00DCnalt\u00FCrk", "\u0418\u0432\u0430\u043D \u041F\u0435\u0442\u0440\u043E\u0432",
                                      "\u0393\u03B9\u03CE\u03C1\u03B3\u03BF\u03C2",
                                      // 23 characters in 46 bytes: counted as characters
                                      [] { std::string s; for (int i = 0; i < 23; ++i) s += "\u015F"; return s; }()};
  // Each edge is crossed by one step: two characters, 24 characters, five words. The Han name has
  // three characters, as the accepted "Abe" does, so it is its script and not its length that
  // refuses it.
  const std::vector<std::string> bad{"Ab", std::string(24, 'x'), "Jo  Ann", " Joe", "Joe ", "R2 Dee", "Ab Cd Ef Gh Ij",
                                     "Joe - Ann", "Joe_Ann", "...", "\u674E\u5C0F\u9F99", "\u05D3\u05D5\u05D3 \u05DB\u05D4\u05DF",
                                     [] { std::string s; for (int i = 0; i < 24; ++i) s += "\u015F"; return s; }()};
  for (const auto& n : good) EXPECT_TRUE(progress::hasDesignedForm(n)) << '"' << n << '"';
  for (const auto& n : bad) EXPECT_FALSE(progress::hasDesignedForm(n)) << '"' << n << '"';
}

TEST(RosterRules, EveryFaultIsReportedUnderItsOwnRuleWithItsLines) {
  // One edit of a good roster and the exact messages it must cause, in order. A message too many
  // fails a case just as a missing one does.
  struct Case {
    const char* what;
    std::function<void(std::vector<std::string>&)> change;
    std::vector<std::string> problems;
    // Defaults to none, so a case that leaves it out also asserts that nothing is warned about.
    std::vector<std::string> warnings = {};
  };
  const std::string r2 = rule(2), r3 = rule(3), r4 = rule(4), r5 = rule(5), r6 = rule(6), r9 = rule(9), r15 = rule(15);
  const std::vector<Case> cases{
      {"good", [](auto&) {}, {}},
      {"repeated names", [](auto& l) { l[7] = "8\t" + testName(1); }, {}},
      {"Turkish names", [](auto& l) { l[0] = "1\t\u00C7a\u011Flar S\u00F6y\u00FCnc\u00FCo\u011Flu";
         l[1] = "2\t\u0130lkay I\u015F\u0131k"; }, {}},
      {"ids swapped",
       [](auto& l) { l[4] = "6\tAnn Bee";
         // A swap puts two lines out of order but neither loses nor repeats an id, so a single
         // message is due.
         l[5] = "5\tCid Dee"; },
       {r3 + ": lines 5, 6"}},
      {"an id twice, another missing",
       [](auto& l) { l[8] = "5\tCid Dee"; },
       {r3 + ": line 9", r3 + ": id 9 is missing", r3 + ": id 5 appears on lines 5 and 9"}},
      {"a line left out",
       [](auto& l) { l.erase(l.begin() + 16); },
       {r2 + ": found 999", r3 + ": lines 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36 and 963 more",
        r3 + ": id 17 is missing"}},
      {"ids not plain digits",
       [](auto& l) { l[2] = "+3\tAnn Bee";
         // Parsers such as strtol would take "+3", "04" and " 6" as numbers. Here such a line
         // counts as wrong and its id as missing too, because the text was not accepted as that
         // id.
         l[3] = "04\tCid Dee";
         l[5] = " 6\tEve Fox";
         l[6] = "seven\tGus Hay"; },
       {r3 + ": lines 3, 4, 6, 7", r3 + ": ids 3, 4, 6, 7 are missing"}},
      {"empty names", [](auto& l) { l[9] = "10\t";
         // Three ways to have no name: nothing after the tab, no tab at all, and only spaces. The
         // ids are still read, so rule 3 stays silent.
         l[10] = "11";
         l[11] = "12\t   "; }, {r4 + ": lines 10, 11, 12"}},
      {"invalid UTF-8", [](auto& l) { l[3] = "4\tJos\xE9";
         // The literal is split because a hex escape takes every hex digit that follows, and the A
         // of Ann would become part of it. The same goes for the splits before Ann and Bee in the
         // next case.
         l[4] = "5\t\xC0\xAF" "Ann"; }, {r5 + ": lines 4, 5"}},
      {"control characters",
       [](auto& l) { l[0] = "1\tJo\x1b" "Ann";
         l[1] = "2\tAnn\x01" "Bee";
         l[2] = "3\tAnn\x7F";
         // C2 85 is well-formed UTF-8 for U+0085, a control character beyond ASCII, so it falls
         // under rule 6 and not rule 5.
         l[3] = "4\tAnn\xC2\x85"; },
       {r6 + ": lines 1, 2, 3, 4"}},
      // A second tab starts the publisher's own id; a tab after it is a control character of the ref.
      {"refs beside the names",
       [](auto& l) { l[0] = "1\tAnn Bee\tP-1";
         l[1] = "2\tCid Dee\tP-1";
         // One byte over the limit of 64.
         l[2] = "3\tEve Fox\t" + std::string(65, 'r');
         l[3] = "4\tGus Hay\tP\t4";
         l[4] = "5\tIda Jo\tP-5";
         // A second tab with nothing after it is accepted as having no ref.
         l[5] = "6\tKim Lee\t"; },
       {r15 + ": not text of at most 64 bytes: lines 3, 4", r15 + ": the ref of an earlier line again: line 2"}},
      {"names outside the designed form warn", [](auto& l) { l[0] = "1\tAl";
         // Two characters are too few and a double space is not allowed, yet names outside the
         // form only warn and the roster stays usable.
         l[99] = "100\tAnn  Bee"; }, {}, {r9 + ": lines 1, 100"}},
      {"999 entries", [](auto& l) { l.pop_back(); }, {r2 + ": found 999", r3 + ": id 1000 is missing"}},
      {"1001 entries", [](auto& l) { l.push_back("1001\tAnn Bee"); }, {r2 + ": found 1001"}},
      {"blank lines at the end", [](auto& l) { l.push_back("");
         // Blank lines after the last entry are not counted as entries, unlike the one inside the
         // list in the next case.
         l.push_back(""); }, {}},
      {"a blank line inside",
       [](auto& l) { l.insert(l.begin() + 500, ""); },
       {r2 + ": found 1001", r3 + ": lines 501, 502, 503, 504, 505, 506, 507, 508, 509, 510, 511, 512, 513, 514, 515, 516, 517, 518, 519, 520 and 481 more",
        r4 + ": line 501"}},
  };
  for (const Case& c : cases) {
    auto roster = rosterLines();
    c.change(roster);
    // The whole file is seen through an exact view, so reading past its last byte meets
    // continuation bytes.
    const ExactView text(joinLines(roster));
    const auto check = progress::checkRoster(text.view());
    EXPECT_EQ(lines(check.problems), c.problems) << c.what;
    EXPECT_EQ(lines(check.warnings), c.warnings) << c.what;
    // Only problems decide ok(): the case with nothing but warnings must still pass.
    EXPECT_EQ(check.ok(), c.problems.empty()) << c.what;
  }
}

// The last name of a file with no final line end is cut off inside a character: the file's last
// byte starts or continues a sequence that never ends.
TEST(RosterRules, ANameCutOffAtTheEndOfTheFileIsRefused) {
  const std::string r5 = rule(5);
  // One, two and three bytes of a two-, three- and four-byte sequence, each lacking just its last
  // byte.
  for (const char* cut : {"\xC3", "\xE2\x82", "\xF0\x9F\x98"}) {
    auto roster = rosterLines();
    roster[999] = "1000\tAnn Bee" + std::string(cut);
    std::string text = joinLines(roster);
    text.pop_back();  // no line end after the last name
    // With the line end gone, a decoder that reads one byte too far finds 80 after C3, makes
    // U+00C0 of it and lets the name pass.
    const ExactView bytes(text);
    const auto check = progress::checkRoster(bytes.view());
    EXPECT_THAT(lines(check.problems), ElementsAre(r5 + ": line 1000")) << ::testing::PrintToString(cut);
  }
}

TEST(RosterRules, ManyRepeatedIdsAreListedUpToALimit) {
  auto roster = rosterLines();
  for (int i = 0; i < 15; ++i) roster[500 + i] = std::to_string(i + 1) + "\tAnn Bee";
  const auto problems = lines(progress::checkRoster(joinLines(roster)).problems);
  // Has to be an ASSERT, since the lines below index into the list.
  ASSERT_EQ(problems.size(), 13u);  // the lines, the missing ids, ten repeats, the rest counted
  EXPECT_EQ(problems[2], rule(3) + ": id 1 appears on lines 1 and 501");
  EXPECT_EQ(problems.back(), rule(3) + ": and 5 more repeated ids");
}

// Rules 7 and 8 with a made-up font: every character 0.5 em wide, no glyphs from U+3000 on.
TEST(RosterRules, NamesTheFontCannotDrawOrThatDoNotFitTheirButtonAreRefused) {
  progress::NameDrawing drawing;
  drawing.draws = [](char32_t c) { return c < 0x3000; };
  drawing.width = [](const std::string& s, int size) {
    return static_cast<float>(progress::decodeUtf8(s)->size()) * size * 0.5f;
  };
  // 20 characters fit at size 20 into the narrower label, 21 do not.
  drawing.labels = {{"AnswerText0", 220, 20}, {"AnswerText1", 200, 20}};

  auto roster = rosterLines();
  roster[0] = "1\t" + std::string(20, 'x');
  roster[1] = "2\t" + std::string(21, 'x');
  roster[2] = "3\t\u015Eeyma " + std::string(15, 'y');          // 21 characters in 22 bytes
  // Three characters are only 30 px wide, so this line breaks rule 7 alone. The message lists the
  // missing characters by code point, not in the order of the name.
  roster[3] = "4\t\u674E\u5C0F\u9F99";                            // no glyphs
  roster[4] = "5\tAnn \xFF";                                      // not text: neither measured nor drawn
  const auto check = progress::checkRoster(joinLines(roster), &drawing);
  EXPECT_THAT(lines(check.problems),
              ElementsAre(rule(5) + ": line 5", rule(7) + ": it lacks U+5C0F U+674E U+9F99: line 4",
                          rule(8) + ": wider than 200 px at size 20 (AnswerText1): \"" + std::string(21, 'x') +
                              "\" on line 2 is 210 px, 10 px too wide; \"\u015Eeyma " + std::string(15, 'y') +
                              "\" on line 3 is 210 px, 10 px too wide: lines 2, 3"));
  // Without labels the fit is not judged; without the drawing neither rule is.
  drawing.labels.clear();
  // The missing glyphs are still reported, as rule 7 needs only the draws function.
  EXPECT_THAT(lines(progress::checkRoster(joinLines(roster), &drawing).problems),
              ElementsAre(rule(5) + ": line 5", rule(7) + ": it lacks U+5C0F U+674E U+9F99: line 4"));
  EXPECT_THAT(lines(progress::checkRoster(joinLines(roster)).problems), ElementsAre(rule(5) + ": line 5"));
}

TEST(RosterRules, LineEndsAndByteOrderMark) {
  const auto roster = rosterLines();
  std::string noFinalNewline = joinLines(roster);
  noFinalNewline.pop_back();
  // The last text ends in an extra CRLF, a blank line that must be ignored in this form as well.
  for (const std::string& text : {noFinalNewline, joinLines(roster, "\r\n"), "\xEF\xBB\xBF" + joinLines(roster),
                                  joinLines(roster, "\r\n") + "\r\n"}) {
    const auto check = progress::checkRoster(text);
    EXPECT_THAT(lines(check.problems), IsEmpty());
    ASSERT_EQ(check.players.size(), 1000u);
    // A byte order mark left on the first line would spoil its id.
    EXPECT_EQ(check.players.front().id, 1);
    // A carriage return left at the end of a line would show up in the name.
    EXPECT_EQ(check.players.back().name, testName(1000));
  }
  // An empty file is a roster with no entries, reported by its count first.
  EXPECT_EQ(lines(progress::checkRoster("").problems).front(), rule(2) + ": found 0");
}

// The first bytes of a PNG up to its header: enough for the header probe, nothing to decode.
std::string pngHeader(std::uint32_t w, std::uint32_t h) {
  // The length is given because the literal holds zero bytes, at which a plain conversion would
  // stop: 8 bytes of signature, 4 of chunk length and 4 of chunk name.
  std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  // Width, then height, four bytes each with the high byte first: 360 is written as 00 00 01 68.
  for (std::uint32_t v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
  // "crc!" only fills the four bytes of the checksum and does not match the header, so these
  // pictures count as good only while the header probe does not verify it.
  return s + std::string("\x08\x02\0\0\0", 5) + "crc!";
}

// A good pack for each test, built afresh in a temporary directory of its own, so a test may spoil
// files without affecting another.
class ContentPack : public ::testing::Test {
 protected:
  ContentPack() {
    writeFile(dir.path() / "roster.tsv", joinLines(rosterLines()));
    // 360x450 is exactly 4:5, the shape of the 468x585 box used further down, so untouched
    // pictures cause no shape warning there.
    for (int id = 1; id <= 1000; ++id) writeFile(picture(id), pngHeader(360, 450));
  }
  fs::path picture(int id) const { return dir.path() / "players" / (std::to_string(id) + ".png"); }
  // The old picture has to go first, because mkfifo, create_directory and create_symlink do not
  // overwrite what is there. A make that does nothing leaves the picture missing.
  void replace(int id, const std::function<void(const fs::path&)>& make) {
    fs::remove(picture(id));
    make(picture(id));
  }
  // The report of a check run in a child bounded in time and memory: content files that hang or
  // never end must fail the test, not stall it.
  std::vector<std::string> boundedReport(const progress::PackOptions& options) {
    // The report comes back from the child as one string, a line end after each message, and is
    // split again below. A message with a line end inside would come back as two.
    const auto run = testing_support::runBounded([&] {
      std::string out;
      for (const std::string& l : progress::formatReport(progress::checkPack(dir.path(), options))) out += l + "\n";
      return out;
    });
    // An EXPECT and not an ASSERT: an ASSERT cannot be used in a function that returns a value.
    // The caller then compares whatever output there was.
    EXPECT_TRUE(run.finished) << run.why;
    std::vector<std::string> out;
    std::stringstream s(run.output);
    for (std::string l; std::getline(s, l);) out.push_back(l);
    return out;
  }
  TempDir dir;
};

TEST_F(ContentPack, GoodPackWithPictures) {
  progress::PackOptions options;
  options.pictures = true;
  const auto check = progress::checkPack(dir.path(), options);
  EXPECT_TRUE(check.ok());
  EXPECT_EQ(check.pictures, 1000u);
  EXPECT_THAT(progress::formatReport(check),
              ElementsAre("content: " + dir.str() + " is good (1000 players, 1000 pictures)"));
  // Without the pictures check a pack without pictures is fine.
  fs::remove_all(dir.path() / "players");
  // Default options leave the pictures unchecked, and the summary then does not mention them.
  EXPECT_THAT(progress::formatReport(progress::checkPack(dir.path(), {})),
              ElementsAre("content: " + dir.str() + " is good (1000 players)"));
}

TEST_F(ContentPack, EveryPictureFaultIsAProblemUnderItsRule) {
  replace(7, [](auto&) {});
  // A second missing picture shows that ids with the same fault share one message and count as one
  // problem.
  replace(700, [](auto&) {});
  replace(8, [](auto& p) { writeFile(p, ""); });
  replace(9, [](auto& p) { writeFile(p, "GIF89a, not a png"); });
  replace(10, [](auto& p) { fs::create_directory(p); });
  replace(11, [](auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); });
  replace(12, [](auto& p) { fs::create_symlink("/dev/zero", p); });
  // The target is the bare file name, resolved in the link's own directory, so the link points to
  // itself.
  replace(13, [](auto& p) { fs::create_symlink(p.filename(), p); });
  replace(14, [](auto& p) { writeFile(p, pngHeader(20000, 20000)); });
  replace(15, [](auto& p) { writeFile(p, pngHeader(360, 4097)); });
  // The header is good and the limit's worth of filler follows it, so the size alone refuses the
  // file, under rule 11 and not rule 12.
  replace(16, [](auto& p) { writeFile(p, pngHeader(360, 450) + std::string(core::kMaxPictureBytes, 'x')); });
  // 4096 is accepted on both sides, while the 4097 of id 15 is refused.
  replace(17, [](auto& p) { writeFile(p, pngHeader(4096, 4096)); });  // the largest allowed
  replace(18, [](auto& p) { fs::create_symlink("nowhere.png", p); });
  // No photo box is set, so the shape is not judged and the square picture 17 causes no warning.
  progress::PackOptions options;
  options.pictures = true;
  // A decoder that finds picture 20 cut short.
  replace(20, [&](auto& p) { writeFile(p, pngHeader(360, 451)); });
  options.decode = [](std::string_view bytes) {
    // Reads the size unchecked, which holds only because decode is called after the header has
    // been accepted. The height of 451 marks the one picture meant to fail.
    return core::pngSize(bytes)->height == 451 ? std::string("unexpected end of data") : std::string();
  };

  const std::string d = dir.str() + "/players: ";
  // Messages go by rule number and, within a rule, by their text and not by id: "is a FIFO" comes
  // before "is a character device" because capitals sort first. One message under rule 10, six
  // under 11, four under 12 and one under 13 make the 12 problems; the note is not counted.
  EXPECT_THAT(boundedReport(options),
              ElementsAre("content: " + d + "note: " + progress::kMakePackHint,
                          "content: " + d + rule(10) + ": missing: ids 7, 700",
                          "content: " + d + rule(11) + ": is a FIFO, not a regular file: id 11",
                          "content: " + d + rule(11) + ": is a character device, not a regular file: id 12",
                          "content: " + d + rule(11) + ": is a directory, not a regular file: id 10",
                          "content: " + d + rule(11) + ": is a symlink loop: id 13",
                          "content: " + d + rule(11) + ": is a symlink to nothing: id 18",
                          "content: " + d + rule(11) + ": is larger than 8 MiB: id 16",
                          "content: " + d + rule(12) + ": a GIF under a .png name, not a PNG: id 9",
                          "content: " + d + rule(12) + ": not a PNG (no PNG signature and header): id 8",
                          "content: " + d + rule(12) + ": the header says 20000x20000: id 14",
                          "content: " + d + rule(12) + ": the header says 360x4097: id 15",
                          "content: " + d + rule(13) + ": does not decode (id 20: unexpected end of data): id 20",
                          "content: " + dir.str() + " cannot be used (12 problems)"));
}

TEST_F(ContentPack, ARosterFileThatIsNotAFileIsRefusedWithoutHanging) {
  const fs::path roster = dir.path() / "roster.tsv";
  const std::string r1 = "content: " + roster.string() + ": " + rule(1) + ": ";
  // One problem and no more: a roster that cannot be read must not also be reported as having no
  // entries or missing ids.
  const std::string unusable = "content: " + dir.str() + " cannot be used (1 problem)";
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string says;
  };
  // The oversized file is a good roster followed by blank lines, which are otherwise ignored, so
  // nothing but its size can refuse it.
  const std::vector<Case> cases{
      {"missing", [] {}, "is missing"},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(roster.c_str(), 0600), 0); }, "is a FIFO, not a regular file"},
      {"endless", [&] { fs::create_symlink("/dev/zero", roster); }, "is a character device, not a regular file"},
      {"random", [&] { fs::create_symlink("/dev/urandom", roster); }, "is a character device, not a regular file"},
      {"a loop", [&] { fs::create_symlink("roster.tsv", roster); }, "is a symlink loop"},
      {"a directory", [&] { fs::create_directory(roster); }, "is a directory, not a regular file"},
      {"over 1 MiB", [&] { writeFile(roster, joinLines(rosterLines()) + std::string(core::kMaxRosterBytes, '\n')); },
       "is larger than 1 MiB"},
  };
  for (const Case& c : cases) {
    // Removes a link itself and not its target, and an empty directory as well, so the next case
    // can put its own kind of file at the path.
    fs::remove(roster);
    c.make();
    EXPECT_THAT(boundedReport({}), ElementsAre(r1 + c.says, unusable)) << c.what;
  }
  // Through a symlink, a good roster is read like any other.
  fs::remove(roster);
  writeFile(dir.path() / "real.tsv", joinLines(rosterLines()));
  // The relative target is resolved beside the link, inside the pack.
  fs::create_symlink("real.tsv", roster);
  EXPECT_TRUE(progress::checkPack(dir.path(), {}).ok());
}

TEST_F(ContentPack, ARosterProblemMakesThePackUnusable) {
  auto roster = rosterLines();
  roster[4] = "6\tAnn Bee";
  roster[5] = "6\t";
  writeFile(dir.path() / "roster.tsv", joinLines(roster));
  const auto check = progress::checkPack(dir.path(), {});
  EXPECT_FALSE(check.ok());
  const std::string file = "content: " + (dir.path() / "roster.tsv").string() + ": ";
  EXPECT_THAT(progress::formatReport(check),
              ElementsAre(file + rule(3) + ": line 5", file + rule(3) + ": id 5 is missing",
                          file + rule(3) + ": id 6 appears on lines 5 and 6", file + rule(4) + ": line 6",
                          "content: " + dir.str() + " cannot be used (4 problems)"));
}

TEST_F(ContentPack, WarningsLeaveThePackUsable) {
  auto roster = rosterLines();
  // Two characters, one too few for the designed form, which is a warning and not a problem.
  roster[41] = "42\tAl";
  writeFile(dir.path() / "roster.tsv", joinLines(roster));
  EXPECT_THAT(progress::formatReport(progress::checkPack(dir.path(), {})),
              ElementsAre("content: " + (dir.path() / "roster.tsv").string() + ": warning: " + rule(9) + ": line 42",
                          "content: " + dir.str() + " can be used, with warnings (1000 players)"));
}

TEST(RosterLayout, ACsvFileOrAHeaderLineIsSaidOnceBeforeTheRulesItBreaks) {
  // The header makes 1001 lines, hence "found 1001 (1000 entries after the header line)".
  std::vector<std::string> csv{"id,name"};
  for (int id = 1; id <= 1000; ++id) csv.push_back(std::to_string(id) + "," + testName(id));
  std::vector<std::string> tsvWithHeader{"id\tname"};
  for (const std::string& l : rosterLines()) tsvWithHeader.push_back(l);
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> notes;
    std::string entryCount;  // rule 2's detail
  };
  const std::string hint = progress::kMakePackHint;
  // A tab in a header is shown as a space in the note. The line starting with "01" breaks the
  // rules but is meant as an entry, so it gets neither the header note nor the hint.
  const std::vector<Case> cases{
      {"a CSV file with a header", joinLines(csv),
       {"the lines are separated by commas (a CSV file), not written as <id><TAB><name>",
        "line 1 looks like a header (\"id,name\"), not an entry", hint},
       "found 1001 (1000 entries after the header line)"},
      {"a TSV file with a header", joinLines(tsvWithHeader),
       {"line 1 looks like a header (\"id name\"), not an entry", hint},
       "found 1001 (1000 entries after the header line)"},
      {"semicolons", "1;Ann Bee\n2;Cy Dee\n", {"the lines are separated by semicolons (a CSV file), not written as <id><TAB><name>", hint},
       "found 2"},
      {"a good roster says nothing more", joinLines(rosterLines()), {}, ""},
      {"an id written with a leading zero is not a header", "01\tAnn Bee\n2\tCy Dee\n", {}, "found 2"},
  };
  for (const Case& c : cases) {
    const progress::RosterCheck check = progress::checkRoster(c.text);
    std::vector<std::string> notes;
    for (const auto& n : check.notes) notes.push_back(n.text);
    EXPECT_EQ(notes, c.notes) << c.what;
    // Stays empty when rule 2 has nothing to report, which is what the good roster expects. Other
    // problems these texts cause are not compared.
    std::string entryCount;
    for (const auto& p : check.problems)
      if (p.rule == progress::rule::entryCount) entryCount = p.detail;
    EXPECT_EQ(entryCount, c.entryCount) << c.what;
  }
}

TEST_F(ContentPack, PhotosUnderOtherNamesOrFormatsAndOtherShapesAreNamedForWhatTheyAre) {
  replace(3, [](auto&) {});
  // The .jpeg ending is not one the pack accepts, and neither is .WEBP in capitals below. Such a
  // picture counts as missing, but the message names the file found.
  writeFile(dir.path() / "players" / "3.jpeg", "\xFF\xD8\xFF\xE0 a JPEG");
  replace(4, [](auto&) {});
  writeFile(dir.path() / "players" / "4.WEBP", "RIFF....WEBPVP8 ");
  replace(5, [](auto& p) { writeFile(p, std::string("\xFF\xD8\xFF\xE0 a JPEG renamed", 20)); });
  // The four size bytes contain no zero, so the plain literal is not cut short.
  replace(6, [](auto& p) { writeFile(p, "RIFF\x10\x01\x02\x03WEBPVP8 webp renamed"); });
  replace(7, [](auto& p) { writeFile(p, pngHeader(1600, 900)); });  // landscape
  // At a width of 360 exactly 4:5 would be 450 high; one pixel off must not warn.
  replace(8, [](auto& p) { writeFile(p, pngHeader(360, 451)); });   // near enough to 4:5
  replace(9, [](auto& p) { writeFile(p, pngHeader(300, 600)); });   // tall
  progress::PackOptions options;
  options.pictures = true;
  // 468 = 4 * 117 and 585 = 5 * 117, the 4:5 shown in the warning.
  options.photoWidth = 468;
  options.photoHeight = 585;
  const std::string d = dir.str() + "/players: ";
  // Ids 3 and 4 share one message, with the file of the first as its example. The warning for ids
  // 7 and 9 is not among the 3 problems.
  const std::vector<std::string> expected{
      "content: " + d + "note: " + progress::kMakePackHint,
      "content: " + d + rule(10) + ": missing, but a photo under another name is there (3.jpeg): ids 3, 4",
      "content: " + d + rule(12) + ": a JPEG under a .png name, not a PNG: id 5",
      "content: " + d + rule(12) + ": a WebP under a .png name, not a PNG: id 6",
      "content: " + d + "warning: " + rule(14) +
          ": not the shape of the 468x585 box (4:5), so it shows cropped to cover it (id 7 is 1600x900): ids 7, 9",
      "content: " + dir.str() + " cannot be used (3 problems)"};
  EXPECT_EQ(progress::formatReport(progress::checkPack(dir.path(), options)), expected);
  // On one thread or many, the report is the same, in id order.
  for (unsigned threads : {1u, 7u}) {
    options.threads = threads;
    // Compared with the full expected text, so results gathered in the order threads happen to
    // finish would fail here.
    EXPECT_EQ(progress::formatReport(progress::checkPack(dir.path(), options)), expected) << threads << " threads";
  }
}

// The first bytes of a JPEG up to its frame header, after an APP0 segment and fill bytes.
std::string jpegHeader(std::uint32_t w, std::uint32_t h, unsigned char sof = 0xC0) {
  // The segment length 0x10 is 16 and includes its own two bytes, so APP0 ends at byte 20. The two
  // FF after it are fill, which a reader has to skip before the marker proper.
  std::string s("\xFF\xD8\xFF\xE0\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0\xFF\xFF", 22);
  s += static_cast<char>(0xFF);
  s += static_cast<char>(sof);
  // The length 0x11 is 17: these three bytes, four of size and ten for the three components.
  s += std::string("\0\x11\x08", 3);
  // JPEG stores the height before the width, each in two bytes with the high byte first: 450 is 01
  // C2.
  for (std::uint32_t v : {h, w}) s += static_cast<char>(v >> 8), s += static_cast<char>(v & 0xFF);
  return s + std::string("\x03\x01\x22\0\x02\x11\x01\x03\x11\x01", 10);
}

// A WebP's RIFF header and first chunk: lossy (VP8), lossless (VP8L) or extended (VP8X).
std::string webpHeader(const char* kind, std::uint32_t w, std::uint32_t h) {
  std::string chunk;
  // Appends the low n bytes of v, lowest first, as WebP stores its numbers: 360 in two bytes is 68
  // 01.
  auto le = [&](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) chunk += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  // Compared as a string_view, since == on two char pointers would compare addresses. The space in
  // "VP8 " belongs to the four-character chunk name.
  if (std::string_view(kind) == "VP8 ") {
    le(30, 4);
    // Three bytes of frame tag and the three-byte start code, after which the size follows.
    chunk += std::string("\x10\x02\0\x9D\x01\x2A", 6);
    le(w, 2), le(h, 2);
  } else if (std::string_view(kind) == "VP8L") {
    le(10, 4);
    chunk += '\x2F';
    // Both sides are stored less one in 14 bits each, the height above the width: 16383x1 is
    // stored as 16382 and 0.
    le((w - 1) | ((h - 1) << 14), 4);
  } else {
    le(10, 4);
    le(0x10, 4);
    // The canvas size is also stored less one, here in three bytes a side: 20000 becomes 19999, or
    // 1F 4E 00.
    le(w - 1, 3), le(h - 1, 3);
  }
  // The RIFF size is the same 0x40 for each kind and is not worked out from the bytes that follow,
  // so the sizes can be read only while the reader does not compare the two.
  return "RIFF" + std::string("\x40\0\0\0", 4) + "WEBP" + kind + chunk + std::string(8, '\0');
}

TEST(PictureHeaders, JpegAndWebpSizesAreReadWithoutDecoding) {
  struct Case {
    const char* what;
    std::string bytes;
    // Empty where no size may be read from the bytes.
    std::optional<core::PictureSize> size;
  };
  // The cut JPEG keeps 26 bytes: the frame marker and its length, but none of the size. In the
  // case after it a complete 1x1 header follows the start of the picture data, so a reader that
  // searched on would wrongly find a size. 20000x20000 is returned as read, because the limit
  // belongs to the pack check.
  const std::vector<Case> cases{
      {"baseline JPEG", jpegHeader(360, 450), core::PictureSize{360, 450}},
      {"progressive JPEG", jpegHeader(4000, 3000, 0xC2), core::PictureSize{4000, 3000}},
      {"JPEG cut before its frame header", jpegHeader(360, 450).substr(0, 26), std::nullopt},
      {"JPEG whose picture data comes first", std::string("\xFF\xD8\xFF\xDA\0\x02", 6) + jpegHeader(1, 1), std::nullopt},
      {"lossy WebP", webpHeader("VP8 ", 360, 450), core::PictureSize{360, 450}},
      {"lossless WebP", webpHeader("VP8L", 16383, 1), core::PictureSize{16383, 1}},
      {"extended WebP", webpHeader("VP8X", 20000, 20000), core::PictureSize{20000, 20000}},
      {"WebP of another chunk", "RIFF\x40\0\0\0WEBPALPH" + std::string(30, '\0'), std::nullopt},
      {"PNG", pngHeader(7, 9), core::PictureSize{7, 9}},
      {"GIF", "GIF89a" + std::string(40, '\0'), std::nullopt},
  };
  for (const Case& c : cases) {
    const auto size = core::pictureSize(c.bytes);
    // An ASSERT, because the sizes are compared below only when both are there.
    ASSERT_EQ(size.has_value(), c.size.has_value()) << c.what;
    if (size) {
      EXPECT_EQ(std::pair(size->width, size->height), std::pair(c.size->width, c.size->height)) << c.what;
    }
  }
}

TEST_F(ContentPack, PicturesMayBeJpegOrWebpOnePerIdInTheFormatTheirNameSays) {
  // Takes the .png away before writing under the new name; left in place, it would make two
  // pictures for the id.
  auto as = [&](int id, const char* ext, const std::string& bytes) {
    fs::remove(picture(id));
    writeFile(dir.path() / "players" / (std::to_string(id) + ext), bytes);
  };
  as(1, ".jpg", jpegHeader(360, 450));
  as(2, ".webp", webpHeader("VP8 ", 360, 450));
  as(3, ".webp", webpHeader("VP8L", 360, 450));
  as(4, ".webp", webpHeader("VP8X", 468, 585));
  as(5, ".jpg", jpegHeader(1600, 900));  // landscape: the shape is read from any format
  // Two pictures for one id: the game would show one of them, nobody can say which.
  writeFile(dir.path() / "players" / "7.jpg", jpegHeader(360, 450));
  writeFile(dir.path() / "players" / "8.webp", webpHeader("VP8 ", 360, 450));
  // Id 8 now has three pictures, yet it appears once in the message, beside id 7 whose two files
  // serve as the example.
  writeFile(dir.path() / "players" / "8.jpg", jpegHeader(360, 450));
  as(9, ".jpg", pngHeader(360, 450));             // a PNG under a .jpg name
  as(10, ".webp", jpegHeader(360, 450));          // a JPEG under a .webp name
  as(11, ".jpg", "\xFF\xD8\xFF\xE0 no frame");  // a JPEG without its frame header
  as(12, ".webp", webpHeader("VP8X", 5000, 450));
  // Marked by its height for the decoder below. One pixel off 4:5 causes no shape warning, so only
  // the decoding fault is reported.
  as(13, ".jpg", jpegHeader(360, 451));
  progress::PackOptions options;
  options.pictures = true;
  options.photoWidth = 468;
  options.photoHeight = 585;
  // Atomic because checkPack may call decode from several threads. This test runs the check
  // directly and not in the bounded child, so the count is there to read afterwards.
  std::atomic<int> decoded{0};
  options.decode = [&](std::string_view bytes) {
    ++decoded;
    return core::pictureSize(bytes)->height == 451 ? std::string("corrupt JPEG data") : std::string();
  };
  const std::string d = dir.str() + "/players: ";
  EXPECT_THAT(progress::formatReport(progress::checkPack(dir.path(), options)),
              ElementsAre("content: " + d + "note: " + progress::kMakePackHint,
                          "content: " + d + rule(10) + ": more than one picture for an id (7.jpg and 7.png): ids 7, 8",
                          "content: " + d + rule(12) + ": a JPEG under a .webp name, not a WebP: id 10",
                          "content: " + d + rule(12) + ": a JPEG without a complete header: id 11",
                          "content: " + d + rule(12) + ": a PNG under a .jpg name, not a JPEG: id 9",
                          "content: " + d + rule(12) + ": the header says 5000x450: id 12",
                          "content: " + d + rule(13) + ": does not decode (id 13: corrupt JPEG data): id 13",
                          "content: " + d + "warning: " + rule(14) +
                              ": not the shape of the 468x585 box (4:5), so it shows cropped to cover it (id 5 is "
                              "1600x900): id 5",
                          "content: " + dir.str() + " cannot be used (6 problems)"));
  // Ids 7 and 8 conflict and ids 9 to 12 are refused by their header, which leaves 994. Id 13 is
  // among them: it was decoded, and failed.
  EXPECT_EQ(decoded, 1000 - 2 - 4);  // all but the two conflicts and the four refused by their header
}

}  // namespace
}  // namespace progress_test
