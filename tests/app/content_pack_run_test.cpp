// Content packs as a publisher ships them: names measured in the real font against the real game
// scene, a pack of Turkish names played through, and pack files that must neither hang nor eat
// the memory of the check or the game.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>

#include "app/content_check.h"
#include "build_settings.h"
#include "core/content_file.h"
#include "platform/sdl/font_metrics.h"
#include "progress/roster_pack.h"
#include "tests/quiz/quiz_run.h"

namespace app_test {
namespace {

namespace fs = std::filesystem;

// Every run here is bounded: a pack that hangs the game must fail its test, not the suite.
constexpr const char* kWithin = "timeout -k 5 60";

// Read from the shipped assets, so a change to the answer labels in that scene is measured by the
// first test without touching it.
const std::string kGameScene = std::string(build_settings::assetsDir) + "/scenes/2-game.json";

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
// void. After a failed read the caller therefore still gets a list, built from whatever bytes came
// back.
std::vector<footballPlayer> demoRoster() {
  const auto file = core::readContentFile(std::string(build_settings::assetsDir) + "/roster.tsv", core::kMaxRosterBytes);
  EXPECT_TRUE(file.ok()) << file.why;
  // No NameDrawing is passed, so the names are parsed here without being measured against any
  // label.
  return progress::checkRoster(file.bytes).players;
}

TEST(AnswerButtons, EveryDemoNameFitsItsButtonInTheRealFontAtTheSceneSizes) {
  std::string why;
  const auto labels = app::answerLabels(kGameScene, &why);
  ASSERT_EQ(labels.size(), 4u) << why;
  platform_sdl::FontMetrics font(build_settings::fontPath);
  ASSERT_TRUE(font.ok()) << font.error();
  const auto roster = demoRoster();
  // Pins the count, so a roster that was cut short or came back empty cannot pass by giving the
  // loops below nothing to measure.
  ASSERT_EQ(roster.size(), 1000u);

  int widest = 0;
  std::string widestName;
  for (const progress::AnswerLabel& label : labels) {
    ASSERT_GT(label.width, 0) << label.name;
    ASSERT_GT(label.minSize, 0) << label.name;
    for (const footballPlayer& p : roster) {
      // Measured at the label's minimum size, so a name that is too wide only at the larger normal
      // size still passes.
      const int w = font.width(p.name, label.minSize);
      // A width of zero would satisfy the upper limit below, so a name that measures as nothing
      // has to fail here.
      EXPECT_GT(w, 0) << p.name;
      EXPECT_LE(w, label.width) << '"' << p.name << "\" (id " << p.id << ") is " << w << " px at size "
                                << label.minSize << ", " << label.name << " is " << label.width << " px";
      if (w > widest) widest = w, widestName = p.name;
    }
  }
  // Goes into gtest's result output for information only; nothing is compared with it.
  RecordProperty("widest", widestName + " " + std::to_string(widest) + " px");
}

TEST(AnswerButtons, ANarrowerLabelRefusesTheNamesThatNoLongerFit) {
  // The real scene's shape with a label a quarter as wide.
  TempDir dir;
  // The limits come from the child: 161, the third number of its rect, is the width, and 34 its
  // minSize. The button's own width of 900 and the text size of 54 must not be picked up instead.
  std::ofstream(dir / "2-game.json") << R"({"objects": [{"name": "Answer0", "rect": [90, 930, 900, 145], "children": [
      {"name": "AnswerText0", "rect": [128, 0, 161, 145], "text": {"text": "", "size": 54, "minSize": 34}}]}]})";
  std::string why;
  const auto labels = app::answerLabels(dir / "2-game.json", &why);
  ASSERT_EQ(labels.size(), 1u) << why;
  EXPECT_EQ(labels[0].width, 161);
  EXPECT_EQ(labels[0].minSize, 34);

  platform_sdl::FontMetrics font(build_settings::fontPath);
  progress::NameDrawing drawing;
  // Both callbacks hold the font by reference, so it has to outlive the drawing and each check
  // made with it.
  drawing.draws = [&](char32_t c) { return font.draws(c); };
  drawing.width = [&](const std::string& s, int size) { return static_cast<float>(font.width(s, size)); };
  drawing.labels = labels;
  std::string roster;
  // Turns the parsed players back into roster text, one id, tab and name per line, because
  // checkRoster takes the bytes of a file and not a list of players.
  for (const auto& p : demoRoster()) roster += std::to_string(p.id) + "\t" + p.name + "\n";
  const auto check = progress::checkRoster(roster, &drawing);
  // All the names that are too wide are gathered into one problem for the rule, with the single
  // names in its items. That is why one problem is expected here and more than 100 items below.
  ASSERT_EQ(check.problems.size(), 1u);
  EXPECT_EQ(check.problems[0].rule, progress::rule::nameFits);
  // The limit, then the first names over it and by how much.
  EXPECT_THAT(check.problems[0].detail, ::testing::MatchesRegex("wider than 161 px at size 34 \\(AnswerText0\\): \"[^\"]+\" on line [0-9]+ is [0-9]+ px, [0-9]+ px too wide; .*"));
  // Short names still fit, long ones do not.
  const auto& wide = check.problems[0].items;
  EXPECT_GT(wide.size(), 100u);
  EXPECT_LT(wide.size(), 1000u);

  // A scene that parses but has no answer label gives an empty list with the reason in why, so a
  // caller can tell it from a scene with labels.
  std::ofstream(dir / "other.json") << R"({"objects": [{"name": "Title", "rect": [0, 0, 10, 10]}]})";
  EXPECT_TRUE(app::answerLabels(dir / "other.json", &why).empty());
  EXPECT_NE(why.find("no answer labels"), std::string::npos) << why;
}

// 1000 different invented Turkish names, with every letter Turkish adds to the Latin alphabet.
std::vector<std::string> turkishNames() {
  // 40 first names times 25 stems give exactly the 1000 names of a pack. The array sizes and the
  // 40 in the loop below must change together: an array with fewer entries than its size ends in
  // null pointers, which cannot be made into strings.
  static const std::array<const char*, 40> first{
      "Çağlar", "Şükrü", "İlkay", "Gökhan", "Ömer",   "Ümit",     "Barış",  "Doğan",  "Yağız",  "Ilgın",
      "Çınar",  "Tuğrul", "Özgür", "Şenol",  "Kıvanç", "Oğuz",     "Işık",   "Sıtkı",  "Gürkan", "Çetin",
      "Ertuğrul", "Müslüm", "Selçuk", "Fırat", "Tolga", "Ağahan", "İsmail", "Şahin", "Yücel",  "Cüneyt",
      "Göktuğ", "Onur",   "Kürşat", "Ferdi",  "Necip",  "Alpaslan", "Umut",   "Berkay", "Hüseyin", "Özkan"};
  static const std::array<const char*, 25> stem{"Kara", "Ak",   "Demir", "Yıldız", "Öz",   "Gök",  "Çelik",
                                                "Şahin", "Tunç", "Ünal", "Kılıç",  "Ağa",  "Işık", "Er",
                                                "Sarı", "Boz",  "Gül",   "Taş",    "İnce", "Uğur", "Söyün",
                                                "Çağ",  "Düz",  "Köse",  "Yüce"};
  static const std::array<const char*, 10> ending{"oğlu", "kaya", "türk", "soy", "can", "göz", "er", "dağ", "çay", "han"};
  std::vector<std::string> names;
  for (int i = 0; i < 1000; ++i) {
    // For example i = 0 gives "Çağlar Karaoğlu", i = 41 gives a = 1, k = 1 and "Şükrü Akkaya", and
    // i = 999 gives a = 39, k = 24 and "Özkan Yücehan". The ending follows from a alone, so it
    // adds variety but no further combinations.
    const int a = i % 40, k = i / 40;  // a distinct (first name, surname) pair for every i
    names.push_back(std::string(first[a]) + " " + stem[k] + ending[a % 10]);
  }
  return names;
}

// A pack of the Turkish roster with the demo pack's WebP portraits linked in, and among the first
// band's a publisher's formats: every third a PNG, every third but one a JPEG.
void makeTurkishPack(const TempDir& pack) {
  const auto names = turkishNames();
  // The stream is flushed and closed when the function returns, so the game may only be started on
  // the pack after that.
  std::ofstream roster(pack / "roster.tsv", std::ios::binary);
  for (int id = 1; id <= 1000; ++id) roster << id << '\t' << names[id - 1] << '\n';
  fs::create_directories(pack / "players");
  for (int id = 1; id <= 1000; ++id) {
    const fs::path demo = fs::path(PQ_CONTENT_DIR) / "players" / (std::to_string(id) + ".webp");
    const fs::path as = fs::path(pack.str()) / "players" / std::to_string(id);
    // Ids 1 to 300 that 3 does not divide are converted, the rest are links: 1 becomes a PNG, 2 a
    // JPEG, 3 stays WebP, 4 is a PNG again. That makes 100 PNGs, 100 JPEGs and 800 WebPs. The
    // truncation test picks its files by this pattern.
    if (id > 300 || id % 3 == 0) {
      fs::create_symlink(demo, as.string() + ".webp");
      continue;
    }
    SDL_Surface* picture = IMG_Load(demo.c_str());
    // A failed ASSERT leaves only this function. The calling test goes on with a pack that lacks
    // the remaining pictures, so its later failures follow from this one.
    ASSERT_NE(picture, nullptr) << demo << ": " << IMG_GetError();
    if (id % 3 == 1)
      EXPECT_EQ(IMG_SavePNG(picture, (as.string() + ".png").c_str()), 0);
    else
      EXPECT_EQ(IMG_SaveJPG(picture, (as.string() + ".jpg").c_str(), 85), 0);
    SDL_FreeSurface(picture);
  }
}

TEST(TurkishPack, PassesTheCheckWithoutAWarning) {
  const auto names = turkishNames();
  // Guards the generator itself: two equal names would make the pack a different test from the one
  // intended.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 1000u);
  TempDir pack;
  makeTurkishPack(pack);
  RunResult r = runGame("--check-content " + pack.str(), "", kWithin);
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  // The whole output is compared, so an extra warning line fails the test even when the exit code
  // is 0. The 1000 pictures include all three formats.
  EXPECT_EQ(r.out, "pitchquiz: content: " + pack.str() + " is good (1000 players, 1000 pictures)\n");
}

TEST(TurkishPack, PlaysWithItsNamesOnTheAnswerButtons) {
  TempDir pack, data;
  makeTurkishPack(pack);
  const std::string shot = data / "turkish.png";
  RunResult r = runGame("--headless --seed 7 --content " + pack.str() + " --data-dir " + data.str(),
                        quiz_test::kFirstQuestion + "answer right\nadvance 1.5\ntap ButtonNext\nadvance 1.1\n"
                                                    "answer right\nadvance 1.5\ntap ButtonNext\nadvance 1.1\n"
                                                    "shot " + shot + "\nstore GAMECHECKPOINT\n",
                        kWithin);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Two questions were answered right before the third was shown; the bad picture test below
  // answers one and expects "1".
  EXPECT_EQ(r.value("GAMECHECKPOINT"), "2");
  // Three questions shown, four Turkish names each, every one from the pack.
  const auto names = turkishNames();
  const std::set<std::string> roster(names.begin(), names.end());
  int shown = 0;
  for (const std::string& t : r.of("text")) {
    // A text line is the label's name, a space and the text shown. Only the first space separates
    // them, since the player's name contains one too.
    if (t.rfind("AnswerText", 0) != 0) continue;
    const std::string name = t.substr(t.find(' ') + 1);
    EXPECT_TRUE(roster.count(name)) << t;
    ++shown;
  }
  // Three questions times four answers. Without the count, a run that printed no answer texts
  // would pass the loop above.
  EXPECT_EQ(shown, 12);
  for (const std::string& l : r.of("log")) EXPECT_EQ(l.find("RENDER"), std::string::npos) << l;
  // file_size throws when the file does not exist, so a screenshot that was never written fails
  // the test as well as an empty one.
  EXPECT_TRUE(fs::file_size(shot) > 0);
}

TEST(TurkishPack, ATruncatedPictureIsAProblemOfTheCheck) {
  TempDir pack;
  makeTurkishPack(pack);
  // A WebP, a JPEG and a PNG, each cut short.
  for (const char* file : {"18.webp", "2.jpg", "4.png"}) {
    // 18 is divisible by 3 and so is a link into the demo pack, while 2 and 4 are files of this
    // pack's own.
    const fs::path picture = pack.path() / "players" / file;
    const std::string bytes =
        readFile(fs::is_symlink(picture) ? fs::read_symlink(picture).string() : picture.string());
    // The link has to go before the write. Opening it for writing would follow it and cut the demo
    // pack's own picture short for every other test.
    fs::remove(picture);
    std::ofstream(picture, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  }
  RunResult r = runGame("--check-content " + pack.str(), "", kWithin);
  EXPECT_EQ(r.exitCode, 2) << r.out;
  // The three files count as one problem of one rule. Its detail starts with the lowest id and the
  // ids are listed in number order, not in the order they were broken above.
  EXPECT_NE(r.out.find("rule 13 (a picture decodes whole): does not decode (id 2: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("): ids 2, 4, 18\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("cannot be used (1 problem)"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "") << "what the PNG library says goes into the report, not beside it";
  // The game itself only checks the roster, and plays.
  TempDir data;
  // The same pack that the check refuses with 2 must still start and end with 0.
  EXPECT_EQ(runGame("--headless --content " + pack.str() + " --data-dir " + data.str(), "advance 2.1\n", kWithin).exitCode,
            0);
}

// A demo roster in a pack whose every picture is the same bad file.
void makeBadPicturePack(const TempDir& pack, const std::function<void(const std::string&)>& makeBad) {
  fs::copy_file(fs::path(PQ_CONTENT_DIR) / "roster.tsv", pack / "roster.tsv");
  fs::create_directories(pack / "players");
  makeBad(pack / "bad.png");
  // A link's relative target is resolved from the folder the link is in, so "../bad.png" leads
  // from players to the file in the pack's root. One bad file thus stands behind all 1000 ids.
  for (int id = 1; id <= 1000; ++id) fs::create_symlink("../bad.png", pack / ("players/" + std::to_string(id) + ".png"));
}

// One bad file: what names the case in failure messages, make creates it at the path it is given,
// and says is the text the game has to print about it.
struct BadFile {
  const char* what;
  std::function<void(const std::string&)> make;
  const char* says;
};

// Shared by the check's test and the game's test, so both are held to the same wording. The list
// is static, which keeps the returned reference valid.
const std::vector<BadFile>& badPictures() {
  static const std::vector<BadFile> cases{
      {"a 20000x20000 header",
       [](const std::string& f) {
         // The length of 29 must be given because the literal contains zero bytes, at which a
         // plain C string would end: 8 bytes of signature, 4 of length, 4 of chunk type and 13 of
         // header. The width and height are 0x4e20, which is 20000. "crc!" only fills the place of
         // the checksum, and no pixel data follows.
         std::ofstream(f, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x4e\x20\0\0\x4e\x20\x08\x02\0\0\0", 29)
                                            << "crc!";
       },
       "the header says 20000x20000"},
      {"a FIFO", [](const std::string& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, "is a FIFO"},
      {"endless", [](const std::string& f) { fs::create_symlink("/dev/zero", f); }, "is a character device"},
      {"over 8 MiB",
       [](const std::string& f) {
         // 9 << 20 is 9,437,184 zero bytes after the PNG signature, one MiB over the limit.
         std::ofstream(f, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n", 8) << std::string(9 << 20, '\0');
       },
       "is larger than 8 MiB"},
  };
  return cases;
}

TEST(BadPictures, AreProblemsOfTheCheck) {
  for (const BadFile& c : badPictures()) {
    TempDir pack;
    makeBadPicturePack(pack, c.make);
    RunResult r = runGame("--check-content " + pack.str(), "", kWithin);
    // A hang also fails here, because timeout then ends with a code of its own instead of 2.
    EXPECT_EQ(r.exitCode, 2) << c.what << "\n" << r.out << r.err;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.what << "\n" << r.out;
    EXPECT_NE(r.out.find("ids 1, 2, 3"), std::string::npos) << c.what << "\n" << r.out;
  }
}

TEST(BadPictures, AreLeftBlankWithOneLogLineWhileTheGameGoesOn) {
  for (const BadFile& c : badPictures()) {
    TempDir pack, data;
    makeBadPicturePack(pack, c.make);
    // The first question's picture drawn, then the game played on.
    RunResult r = runGame("--headless --seed 7 --content " + pack.str() + " --data-dir " + data.str(),
                          quiz_test::kFirstQuestion + "shot " + (data / "a.png") +
                              "\nanswer right\nadvance 1.5\nstore GAMECHECKPOINT\n",
                          kWithin);
    EXPECT_EQ(r.exitCode, 0) << c.what << "\n" << r.err;
    EXPECT_EQ(r.value("GAMECHECKPOINT"), "1") << c.what;
    // Said once, by whichever of the resources (the file) or the renderer (its header) saw it.
    int said = 0;
    // The comparison adds 1 for each line that has the text. Expecting exactly one rules out both
    // a silent blank and a repeated message.
    for (const std::string& l : r.of("log")) said += l.find(c.says) != std::string::npos;
    EXPECT_EQ(said, 1) << c.what;
  }
}

TEST(BadRoster, StopsTheStartAtOnceWithItsRule) {
  // The loop is a link named roster.tsv whose target is roster.tsv in the same folder, which is
  // the link itself.
  const std::vector<BadFile> cases{
      {"a FIFO", [](const std::string& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, "is a FIFO, not a regular file"},
      {"endless", [](const std::string& f) { fs::create_symlink("/dev/zero", f); }, "is a character device"},
      {"a loop", [](const std::string& f) { fs::create_symlink("roster.tsv", f); }, "is a symlink loop"},
  };
  for (const BadFile& c : cases) {
    TempDir pack, data;
    c.make(pack / "roster.tsv");
    RunResult start = runGame("--headless --content " + pack.str() + " --data-dir " + data.str(), "advance 3\n", kWithin);
    EXPECT_EQ(start.exitCode, 2) << c.what << "\n" << start.err;
    // Starting the game reports the rule on standard error, while the check below puts the same
    // reason in its report on standard output.
    EXPECT_NE(start.err.find("rule 1 (roster.tsv is a regular file of at most 1 MiB): " + std::string(c.says)),
              std::string::npos)
        << c.what << "\n" << start.err;
    RunResult check = runGame("--check-content " + pack.str(), "", kWithin);
    EXPECT_EQ(check.exitCode, 2) << c.what;
    EXPECT_NE(check.out.find(c.says), std::string::npos) << c.what << "\n" << check.out;
  }
}

}  // namespace
}  // namespace app_test
