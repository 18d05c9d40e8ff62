// The pack builder run as a publisher runs it: a CSV roster and a folder of photos in every
// format and shape, some of them hostile, made into a pack the check calls good.
#include <SDL.h>
#include <SDL_image.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vips/vips.h>

#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <chrono>
#include <thread>
#include <atomic>

#include <nlohmann/json.hpp>

#include "app/decode_budget.h"
#include "build_settings.h"
#include "platform/images/portrait_maker.h"
#include "progress/roster_pack.h"
#include "tests/app/headless_run.h"

namespace app_test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

constexpr const char* kWithin = "timeout -k 5 120";

struct Rgb {
  int r, g, b;
};

// A w x h picture in bands of the given colours, left to right (or top to bottom when `down`).
SDL_Surface* bands(int w, int h, std::vector<Rgb> colors, bool down = false) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  const int n = static_cast<int>(colors.size());
  for (int i = 0; i < n; ++i) {
    SDL_Rect band = down ? SDL_Rect{0, h * i / n, w, h / n + 1} : SDL_Rect{w * i / n, 0, w / n + 1, h};
    SDL_FillRect(s, &band, SDL_MapRGBA(s->format, colors[i].r, colors[i].g, colors[i].b, 255));
  }
  return s;
}

// The PNG saved by SDL, then made a JPEG or a WebP by libvips; `orientation` goes in its EXIF.
void save(SDL_Surface* s, const fs::path& file, int orientation = 0) {
  const std::string png = file.string() + ".src.png";
  ASSERT_EQ(IMG_SavePNG(s, png.c_str()), 0);
  SDL_FreeSurface(s);
  const std::string ext = file.extension().string();
  if (ext == ".png") {
    fs::rename(png, file);
    return;
  }
  VipsImage* in = vips_image_new_from_file(png.c_str(), nullptr);
  ASSERT_NE(in, nullptr) << vips_error_buffer();
  VipsImage* copy = nullptr;
  ASSERT_EQ(vips_copy(in, &copy, nullptr), 0);
  if (orientation) vips_image_set_int(copy, VIPS_META_ORIENTATION, orientation);
  const int saved = ext == ".webp" ? vips_webpsave(copy, file.c_str(), nullptr)
                                   : vips_jpegsave(copy, file.c_str(), "Q", 95, nullptr);
  ASSERT_EQ(saved, 0) << vips_error_buffer();
  g_object_unref(copy);
  g_object_unref(in);
  fs::remove(png);
}

Rgb at(SDL_Surface* s, int x, int y) {
  Uint32 v = 0;
  SDL_memcpy(&v, static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
  Uint8 r, g, b;
  SDL_GetRGB(v, s->format, &r, &g, &b);
  return {r, g, b};
}

bool near(Rgb a, Rgb b) { return std::abs(a.r - b.r) < 40 && std::abs(a.g - b.g) < 40 && std::abs(a.b - b.b) < 40; }

class MakePack : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(VIPS_INIT("make_pack_test"), 0); }
};
using CheckContentJson = MakePack;

TEST_F(MakePack, MixedPhotosBecomeAGoodPackAndEveryUnusableEntryGetsItsLine) {
  TempDir work;
  const fs::path photos = work / "photos", out = work / "pack";
  fs::create_directories(photos);
  const Rgb red{220, 0, 0}, green{0, 200, 0}, blue{0, 0, 220};
  // Stored on its side, red on the left: its EXIF orientation (6) turns it so that red is on top.
  save(bands(600, 480, {red, blue}), photos / "1.jpg", 6);
  save(bands(1200, 300, {red, green, blue}), photos / "2.png");  // landscape: its middle is kept
  save(bands(300, 1200, {red, green, blue}, true), photos / "3.WEBP");
  save(bands(80, 100, {green}), photos / "4.jpg");
  fs::rename(photos / "4.jpg", photos / "4.png");  // a JPEG under a .png name is read as a JPEG
  for (int id = 5; id <= 1000; ++id) fs::create_symlink("4.png", photos / (std::to_string(id) + ".jpeg"));
  // The hostile ones, after the thousand that make the pack.
  save(bands(1600, 1200, {red, green, blue}), photos / "big.jpg");
  {
    std::ifstream in(photos / "big.jpg", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(photos / "1001.jpg", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    fs::remove(photos / "big.jpg");
  }
  ASSERT_EQ(::mkfifo((photos / "1002.jpg").c_str(), 0600), 0);
  std::ofstream(photos / "1003.webp") << "this is not a picture";
  fs::create_symlink("1004.jpg", photos / "1004.jpg");
  {
    // A PNG whose header declares 100000x100000 pixels.
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\x01\x86\xa0\0\x01\x86\xa0\x08\x02\0\0\0", 29);
    std::ofstream(photos / "1005.png", std::ios::binary) << png << "crc!" << std::string(1000, '\0');
  }
  // 1006 has no photo at all.

  std::string csv = "Id,Name,Club\n";
  for (int id = 1; id <= 1006; ++id)
    csv += std::to_string(id) + ",\"Player " + std::string(1, char('A' + id % 26)) + char('a' + id / 26 % 26) +
           char('a' + id % 7) + "\",FC\n";
  std::ofstream(work / "roster.csv") << csv;

  const RunResult r = runGame("--make-pack " + (work / "roster.csv") + " " + photos.string() + " " + out.string(), "",
                              kWithin);
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_THAT(r.err, HasSubstr("1006 entries (comma-separated, a header line, ids from the file)"));
  const std::string line = "pitchquiz: make-pack: " + (work / "roster.csv") + " line ";
  EXPECT_THAT(r.err, HasSubstr(line + "1002 left out: \"Player Nma\": 1001.jpg does not decode (JPEG): "));
  EXPECT_THAT(r.err, HasSubstr(line + "1003 left out: \"Player Omb\": 1002.jpg is a FIFO, not a regular file\n"));
  EXPECT_THAT(r.err, HasSubstr(line + "1004 left out: \"Player Pmc\": 1003.webp is no picture this tool can read (libvips here has no loader for it)\n"));
  EXPECT_THAT(r.err, HasSubstr(line + "1005 left out: \"Player Qmd\": 1004.jpg is a symlink loop\n"));
  EXPECT_THAT(r.err, HasSubstr(line + "1006 left out: \"Player Rme\": 1005.png the header says 100000x100000"));
  EXPECT_THAT(r.err, HasSubstr(line + "1007 left out: \"Player Smf\": no photo in " + photos.string() + " named 1006.<ending>, for any of the "));
  EXPECT_THAT(r.err, HasSubstr("wrote " + out.string() + ": 1000 players from 1006 roster entries (6 left out)"));
  EXPECT_EQ(r.out, "pitchquiz: content: " + out.string() + " is good (1000 players, 1000 pictures)\n");

  // Each portrait is the size the game draws it, the right way up, cropped, not squashed.
  struct Look {
    int id;
    const char* what;
    int x, y;
    Rgb expected;
  };
  const Look looks[] = {
      {1, "turned upright: red on top", 234, 20, red},
      {1, "turned upright: blue below", 234, 565, blue},
      {2, "the landscape's middle at its left edge", 5, 292, green},
      {2, "the landscape's middle at its right edge", 462, 292, green},
      // No face in it: the tall one keeps its top (15 % of what is cut from its height taken above).
      {3, "the tall one's top at its top", 234, 5, red},
      {3, "the tall one's middle at its bottom", 234, 580, green},
      {4, "the renamed JPEG", 234, 292, green},
  };
  for (const Look& l : looks) {
    SDL_Surface* s = IMG_Load((out / "players" / (std::to_string(l.id) + ".png")).c_str());
    ASSERT_NE(s, nullptr) << l.id << ": " << IMG_GetError();
    EXPECT_EQ(s->w, 468);
    EXPECT_EQ(s->h, 585);
    const Rgb got = at(s, l.x, l.y);
    EXPECT_TRUE(near(got, l.expected)) << "id " << l.id << ", " << l.what << ": " << got.r << "," << got.g << ","
                                       << got.b;
    SDL_FreeSurface(s);
  }
  // Names keep their quotes' content; ids are the roster's own.
  std::ifstream tsv(out / "roster.tsv");
  std::string first;
  std::getline(tsv, first);
  EXPECT_EQ(first, "1\tPlayer Bab");
}

TEST_F(MakePack, WhatCannotBeStartedFromIsSaidAndNothingIsWritten) {
  TempDir work;
  std::ofstream(work / "roster.csv") << "1,Ann Bee\n";
  const std::string out = work / "pack";
  struct Case {
    const char* what;
    std::string args, says;
  };
  // A workbook saved where the CSV was expected: named, with how to export it.
  std::ofstream(work / "roster.xlsx", std::ios::binary)
      << std::string("PK\x03\x04\x14\0\0\0\x08\0", 10) << std::string(16, '\0') << "[Content_Types].xml<Types/>xl/workbook.xml";
  const std::vector<Case> cases{
      {"no roster", work / "none.csv" + " " + work.str() + " " + out, work / "none.csv" + " is missing"},
      {"a workbook", work / "roster.xlsx" + " " + work.str() + " " + out,
       work / "roster.xlsx" + " is an Excel workbook (.xlsx), not a CSV or TSV file; export it as one: in the "
                              "spreadsheet, File > Save As > \"CSV UTF-8 (Comma delimited)\""},
      {"photos not a folder", work / "roster.csv" + " " + (work / "roster.csv") + " " + out,
       work / "roster.csv" + " is not a folder of photos"},
  };
  for (const Case& c : cases) {
    const RunResult r = runGame("--make-pack " + c.args, "", kWithin);
    EXPECT_EQ(r.exitCode, 2) << c.what;
    EXPECT_THAT(r.err, HasSubstr("pitchquiz: make-pack: " + c.says)) << c.what << ": " << r.err;
    EXPECT_FALSE(fs::exists(out)) << c.what;
  }
  EXPECT_EQ(runGame("--make-pack " + (work / "roster.csv")).exitCode, 64) << "three arguments or none";
}

// A pack made where its own roster or photos lie would write over them (a left-out entry's line
// and photo lost, the others renumbered): it is refused, and the inputs stay as they were.
TEST_F(MakePack, APackMadeOverItsOwnInputsIsRefusedAndTheyAreKept) {
  TempDir work;
  const fs::path pack = work / "pack", photos = work / "photos";
  fs::create_directories(pack / "players");
  fs::create_directories(photos);
  for (const fs::path& dir : {pack / "players", photos}) {
    save(bands(40, 50, {{200, 0, 0}}), dir / "1.png");
    save(bands(40, 50, {{0, 0, 200}}), dir / "3.png");
  }
  const std::string roster = "1\tAnn Bee\n2\t\n3\tCem Dag\n";
  std::ofstream(pack / "roster.tsv") << roster;
  std::ofstream(work / "roster.tsv") << roster;
  const std::string photo1 = readFile(pack / "players" / "1.png"), photo3 = readFile(pack / "players" / "3.png");
  struct Case {
    const char* what;
    std::string args, says;
  };
  std::vector<Case> cases{
      {"the pack's own roster", (pack / "roster.tsv").string() + " " + photos.string() + " " + pack.string(),
       (pack / "roster.tsv").string() + " is the roster the pack in " + pack.string() + " would replace"},
      {"the pack's own photos", (work / "roster.tsv") + " " + (pack / "players").string() + " " + pack.string(),
       (pack / "players").string() + " is where the pack in " + pack.string() + " writes its portraits"},
  };
  // The pack among the photos: its roster and portraits would be mixed with the publisher's
  // files, and a rerun would clear those it took for its own.
  cases.push_back({"the photos folder itself", (work / "roster.tsv") + " " + photos.string() + " " + photos.string(),
                   photos.string() + " is the folder of photos " + photos.string() + "; make the pack in another folder"});
  cases.push_back({"a folder inside the photos",
                   (work / "roster.tsv") + " " + photos.string() + "/ " + (photos / "sub" / ".." / "pack").string(),
                   (photos / "sub" / ".." / "pack").string() + " is inside the folder of photos " + photos.string() + "/"});
  for (const Case& c : cases) {
    const RunResult r = runGame("--make-pack " + c.args, "", kWithin);
    EXPECT_EQ(r.exitCode, 2) << c.what;
    EXPECT_THAT(r.err, HasSubstr("pitchquiz: make-pack: " + c.says)) << c.what << ": " << r.err;
    std::vector<std::string> inPhotos;
    for (const auto& e : fs::directory_iterator(photos)) inPhotos.push_back(e.path().filename().string());
    std::sort(inPhotos.begin(), inPhotos.end());
    EXPECT_EQ(inPhotos, (std::vector<std::string>{"1.png", "3.png"})) << c.what;
    EXPECT_EQ(readFile(pack / "roster.tsv"), roster) << c.what;
    EXPECT_EQ(readFile(pack / "players" / "1.png"), photo1) << c.what;
    EXPECT_EQ(readFile(pack / "players" / "3.png"), photo3) << c.what;
    EXPECT_FALSE(fs::exists(pack / "players" / "2.png")) << c.what;
  }
}

// A FIFO or a symbolic link left where the builder writes its temporaries (an earlier run's
// leftovers, or a hostile folder) neither holds the run for ever nor is written through.
TEST_F(MakePack, WhatStandsInATemporarysPlaceIsReplaced) {
  TempDir work;
  std::ofstream(work / "roster.csv") << "1,Ann Bee\n2,Cem Dag\n";
  const fs::path photos = work / "photos", out = work / "pack";
  fs::create_directories(photos);
  fs::create_directories(out / "players");
  save(bands(40, 50, {{200, 0, 0}}), photos / "1.png");
  save(bands(40, 50, {{0, 0, 200}}), photos / "2.png");
  ASSERT_EQ(::mkfifo((out / "roster.tsv.part").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((out / "players" / ".new-0.png").c_str(), 0600), 0);
  std::ofstream(work / "victim") << "kept";
  fs::create_symlink(work / "victim", out / "players" / ".new-1.png");
  const RunResult r = runGame("--make-pack " + (work / "roster.csv") + " " + photos.string() + " " + out.string(), "",
                              "timeout -k 5 60");
  EXPECT_NE(r.exitCode, 124) << "held by a FIFO";
  EXPECT_THAT(r.err, HasSubstr("2 players from 2 roster entries")) << r.err;
  EXPECT_TRUE(fs::is_regular_file(out / "roster.tsv"));
  for (const char* name : {"1.png", "2.png"}) EXPECT_TRUE(fs::is_regular_file(out / "players" / name)) << name;
  std::ifstream victim(work / "victim");
  std::string text;
  std::getline(victim, text);
  EXPECT_EQ(text, "kept");
}

// A rerun into a pack leaves exactly the new pack: every portrait of the old one under an id the
// new one has not goes, past a gap too, and nothing else in the folder is touched.
TEST_F(MakePack, ARerunLeavesExactlyTheNewPackAndNothingElseIsTouched) {
  TempDir work;
  const fs::path photos = work / "photos", out = work / "pack";
  fs::create_directories(photos);
  std::string five;
  for (int id = 1; id <= 5; ++id) {
    save(bands(40, 50, {{40 * id, 0, 0}}), photos / (std::to_string(id) + ".png"));
    five += std::to_string(id) + ",Player " + std::string(1, char('A' + id)) + "\n";
  }
  std::ofstream(work / "five.csv") << five;
  std::ofstream(work / "two.csv") << "2,Player C\n4,Player E\n";
  const std::string args = " " + photos.string() + " " + out.string();
  ASSERT_EQ(runGame("--make-pack " + (work / "five.csv") + args, "", kWithin).exitCode, 2) << "five are no whole pack";
  ASSERT_TRUE(fs::exists(out / "players" / "5.png"));
  fs::remove(out / "players" / "3.png");  // a gap, as a publisher's hand may leave one
  std::ofstream(out / "players" / ".new-7.png") << "an interrupted run's";
  for (const char* kept : {"players/notes.txt", "players/017.png", "players/4.jpg", "players/.new-x.png", "readme.txt"})
    std::ofstream(out / kept) << "the publisher's";
  fs::create_directories(out / "players" / "9.png");  // a folder, whatever its name

  const RunResult r = runGame("--make-pack " + (work / "two.csv") + args + " --format json", "", kWithin);
  EXPECT_EQ(r.exitCode, 2) << r.err;
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(out / "players")) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".new-x.png", "017.png", "2.png", "4.jpg", "4.png", "9.png", "notes.txt"}));
  EXPECT_EQ(readFile(out / "roster.tsv"), "2\tPlayer C\n4\tPlayer E\n") << "each keeps the roster's id";
  EXPECT_EQ(readFile(out / "readme.txt"), "the publisher's");

  // --format json: the run and the check of what it made, one document on standard output.
  const auto doc = nlohmann::json::parse(r.out, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << r.out;
  EXPECT_EQ(doc["players"], 2);
  EXPECT_EQ(doc["entries"], 2);
  EXPECT_EQ(doc["out"], out.string());
  EXPECT_EQ(doc["leftOut"], nlohmann::json::array());
  EXPECT_EQ(doc["check"]["usable"], false);
  EXPECT_EQ(doc["check"]["problems"][0]["detail"], "found 2");
}

// A photo whose data holds less than its header says (a JPEG cut short but ended, or a header
// made larger) is damage, named on its entry's line, never a grey portrait in the pack. A name
// with a lone carriage return in it is left out whole, not cut there.
TEST_F(MakePack, ADamagedPhotoOrACutNameIsLeftOutOnItsLine) {
  TempDir work;
  const fs::path photos = work / "photos", out = work / "pack";
  fs::create_directories(photos);
  save(bands(600, 750, {{200, 0, 0}, {0, 200, 0}}), photos / "1.jpg");
  std::string jpeg = readFile(photos / "1.jpg");
  const std::size_t sof = jpeg.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  jpeg[sof + 5] = '\x17';  // 6000 rows high (0x1770), with data for 750
  jpeg[sof + 6] = '\x70';
  std::ofstream(photos / "1.jpg", std::ios::binary) << jpeg;
  save(bands(60, 75, {{0, 0, 200}}), photos / "2.png");
  save(bands(60, 75, {{0, 0, 200}}), photos / "3.png");
  std::ofstream(work / "roster.csv", std::ios::binary) << "1,Ann Bee\n2,Jo\rhn Doe\n3,Cem Dag\n";
  const RunResult r = runGame("--make-pack " + (work / "roster.csv") + " " + photos.string() + " " + out.string() +
                                  " --format json", "", kWithin);
  EXPECT_EQ(r.exitCode, 2);
  const std::string line = "pitchquiz: make-pack: " + (work / "roster.csv") + " line ";
  EXPECT_THAT(r.err, HasSubstr(line + "1 left out: \"Ann Bee\": 1.jpg does not decode (JPEG): "));
  EXPECT_THAT(r.err, HasSubstr(line + "2 left out: the name holds a carriage return (CR) alone"));
  EXPECT_EQ(readFile(out / "roster.tsv"), "3\tCem Dag\n") << "the entries left out renumber nothing";
  EXPECT_FALSE(fs::exists(out / "players" / "2.png"));
  const auto doc = nlohmann::json::parse(r.out, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << r.out;
  ASSERT_EQ(doc["leftOut"].size(), 2u);
  EXPECT_EQ(doc["leftOut"][0]["line"], 1);
  EXPECT_THAT(doc["leftOut"][1]["why"].get<std::string>(), HasSubstr("carriage return"));
}

// The publisher's roster as Turkish Excel saves it (Windows-1254), with their own ids in a ref
// column and rows whose photo is missing: every other entry keeps its id and so its band, a
// spare beyond 1000 takes a freed id and says so, and progress stored while the game's own pack
// was installed plays on with the new one, its answers naming the publisher's ids.
TEST_F(MakePack, ALeftOutRowRenumbersNothingAndStoredProgressPlaysOn) {
  TempDir work;
  const fs::path photos = work / "photos", out = work / "pack";
  fs::create_directories(photos);
  save(bands(80, 100, {{0, 200, 0}}), photos / "1.png");
  // Rows 5 and 600 have no photo; 1001 to 1003 are spares.
  for (int id = 2; id <= 1003; ++id)
    if (id != 5 && id != 600) fs::create_symlink("1.png", photos / (std::to_string(id) + ".png"));
  auto letters = [](int id) {
    return std::string{char('A' + id % 26), char('a' + id / 26 % 26), char('a' + id / 676)};
  };
  std::string csv = "ref,name\r\n";  // no id column: ids in line order
  std::map<int, std::string> names;    // as they must come out, in UTF-8
  for (int id = 1; id <= 1003; ++id) {
    names[id] = "G\u00fcndo\u011fan " + letters(id);
    csv += "R-" + std::to_string(id) + ",G\xFC" "ndo\xF0" "an " + letters(id) + "\r\n";
  }
  std::ofstream(work / "roster.csv", std::ios::binary) << csv;
  const RunResult r = runGame("--make-pack " + (work / "roster.csv") + " " + photos.string() + " " + out.string() +
                                  " --format json", "", kWithin);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string say = "pitchquiz: make-pack: ", roster = work / "roster.csv";
  EXPECT_THAT(r.err, HasSubstr(say + "warning: " + roster + " is not UTF-8 but Windows-1254 (Turkish); line 2 reads \"R-1," +
                               names[1] + "\""));
  EXPECT_THAT(r.err, HasSubstr("ids in line order, the publisher's ids from the ref column"));
  EXPECT_THAT(r.err, HasSubstr(say + roster + " line 6 left out: \"" + names[5] + "\" (ref R-5): no photo in " + photos.string() + " named 5.<ending>"));
  EXPECT_THAT(r.err, HasSubstr(say + roster + " line 1002 \"" + names[1001] + "\" (ref R-1001), id 1001 beyond the 1000 " +
                               "the game asks, takes the free id 5 in band 1 (ids 1 to 300), left free by line 6 \"" +
                               names[5] + "\" (ref R-5)\n"));
  EXPECT_THAT(r.err, HasSubstr("takes the free id 600 in band 2 (ids 301 to 600), left free by line 601"));
  EXPECT_THAT(r.err, HasSubstr(say + roster + " line 1004 left out: \"" + names[1003] +
                               "\" (ref R-1003): its id 1003 is beyond the 1000 the game asks, and no id below is free"));

  // Every entry but the two is where the roster put it, the ref beside it.
  std::map<int, std::string> packed;
  {
    std::ifstream tsv(out / "roster.tsv");
    for (std::string line; std::getline(tsv, line);) packed[std::stoi(line)] = line;
  }
  ASSERT_EQ(packed.size(), 1000u);
  for (int id = 1; id <= 1000; ++id) {
    const int from = id == 5 ? 1001 : id == 600 ? 1002 : id;
    EXPECT_EQ(packed[id], std::to_string(id) + "\t" + names[from] + "\tR-" + std::to_string(from)) << "id " << id;
  }
  const auto doc = nlohmann::json::parse(r.out, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << r.out;
  EXPECT_EQ(doc["moved"], nlohmann::json::parse(R"([{"line": 1002, "id": 1001, "packId": 5},
                                                     {"line": 1003, "id": 1002, "packId": 600}])"));
  EXPECT_EQ(doc["missingIds"], nlohmann::json::array());
  EXPECT_EQ(doc["leftOut"][0]["ref"], "R-5");
  EXPECT_EQ(doc["leftOut"][0]["id"], 5);

  // Progress stored with the game's own pack, which has no refs: two questions answered.
  TempDir data;
  const std::string play =
      "advance 2.2\ntap ButtonStart\nadvance 1.2\nanswer right\nadvance 1.5\ntap ButtonNext\nadvance 1.2\nanswer right\nadvance 1.5\n";
  const RunResult before = runGame("--headless --data-dir " + data.str(), play + "store GAMEQQ_999\nstore GAMECHECKPOINT\n");
  ASSERT_EQ(before.exitCode, 0) << before.err;
  ASSERT_EQ(before.value("GAMECHECKPOINT"), "2");
  // The new pack: the same order, opened where it was left, each answer with the player's ref.
  const RunResult after = runGame("--headless --content " + out.string() + " --data-dir " + data.str(),
                                  play + "store GAMEQQ_999\nstore GAMECHECKPOINT\n");
  ASSERT_EQ(after.exitCode, 0) << after.err;
  EXPECT_EQ(after.value("GAMEQQ_999"), before.value("GAMEQQ_999"));
  EXPECT_EQ(after.value("GAMECHECKPOINT"), "4");
  const RunResult exported = runGame("--export-events --data-dir " + data.str());
  ASSERT_EQ(exported.exitCode, 0) << exported.err;
  std::istringstream lines(exported.out);
  std::vector<nlohmann::json> answers;
  for (std::string line; std::getline(lines, line);)
    if (auto e = nlohmann::json::parse(line, nullptr, false); e.is_object() && e["name"] == "question_answered")
      answers.push_back(e);  // the export's lines are flat: each parameter a typed field
  ASSERT_EQ(answers.size(), 4u) << exported.out;
  for (std::size_t i = 0; i < 4; ++i) {
    const int player = answers[i]["player"].get<int>();
    const int from = player == 5 ? 1001 : player == 600 ? 1002 : player;
    if (i < 2) EXPECT_FALSE(answers[i].contains("player_ref")) << "the game's own pack has none: " << answers[i];
    else EXPECT_EQ(answers[i]["player_ref"], "R-" + std::to_string(from)) << answers[i];
    EXPECT_EQ(answers[i]["question"], static_cast<int>(i + 1)) << "the stored order went on";
  }
}

// Whatever this libvips loads is a photo, named by any ending its loaders claim; a file of an
// ending it has no loader for is named as one it cannot read, not as a photo that is missing.
TEST_F(MakePack, EveryFormatThisLibvipsLoadsMakesAPortrait) {
  TempDir work;
  const fs::path photos = work / "photos", out = work / "pack";
  fs::create_directories(photos);
  save(bands(400, 500, {{200, 0, 0}, {0, 0, 200}}, true), photos / "src.png");
  VipsImage* in = vips_image_new_from_file((photos / "src.png").c_str(), nullptr);
  ASSERT_NE(in, nullptr) << vips_error_buffer();
  struct Format {
    const char* name;
    std::string file;
  };
  const std::vector<Format> formats{{"TIFF", "1.tif"}, {"GIF", "2.GIF"}, {"HEIC", "3.heic"}, {"AVIF", "4.avif"}};
  std::vector<std::string> made, notWritable;
  for (const Format& f : formats) {
    const std::string path = photos / f.file;
    int saved = -1;
    if (std::string(f.name) == "HEIC") saved = vips_heifsave(in, path.c_str(), "compression", VIPS_FOREIGN_HEIF_COMPRESSION_HEVC, nullptr);
    else if (std::string(f.name) == "AVIF") saved = vips_heifsave(in, path.c_str(), "compression", VIPS_FOREIGN_HEIF_COMPRESSION_AV1, nullptr);
    else saved = vips_image_write_to_file(in, path.c_str(), nullptr);
    if (saved == 0 && vips_foreign_find_load(path.c_str())) {
      made.push_back(f.file);
    } else {
      notWritable.push_back(std::string(f.name) + " (" + std::string(vips_error_buffer()).substr(0, 80) + ")");
      vips_error_clear();
      fs::remove(path);
    }
  }
  g_object_unref(in);
  fs::remove(photos / "src.png");
  if (!notWritable.empty())
    std::cout << "[ note     ] not tried, as libvips here cannot write them: " << ::testing::PrintToString(notWritable) << "\n";
  ASSERT_GE(made.size(), 2u) << "TIFF and GIF at least";
  std::ofstream(photos / "5.psd") << "8BPS, which no loader here claims";
  std::string csv;
  for (int id = 1; id <= 5; ++id)
    csv += std::to_string(id) + "," + (id == 2 ? "Maximilian Wolfgang Mustermann-Schmidt" : "Player " + std::string(1, char('A' + id))) + "\n";
  std::ofstream(work / "roster.csv") << csv;
  const RunResult r = runGame("--make-pack " + (work / "roster.csv") + " " + photos.string() + " " + out.string(), "", kWithin);
  EXPECT_EQ(r.exitCode, 2) << "five are no whole pack";
  for (const std::string& file : made) {
    const int id = std::stoi(file);
    SDL_Surface* s = IMG_Load((out / "players" / (std::to_string(id) + ".png")).c_str());
    ASSERT_NE(s, nullptr) << file << ": " << r.err;
    EXPECT_TRUE(near(at(s, 234, 20), {200, 0, 0})) << file << ": red on top";
    EXPECT_TRUE(near(at(s, 234, 565), {0, 0, 200})) << file << ": blue below";
    SDL_FreeSurface(s);
  }
  EXPECT_THAT(r.err, HasSubstr((work / "roster.csv") + " line 5 left out: \"Player F\": 5.psd is no photo this tool can " +
                               "read (libvips here has no loader for that ending)"));
  EXPECT_THAT(r.err, HasSubstr(" .heic ")) << "the endings come from libvips' loaders";
  // A name too wide for its button: said by the roster's line and name, and by how much.
  EXPECT_THAT(r.err, HasSubstr((work / "roster.csv") + " line 2 \"Maximilian Wolfgang Mustermann-Schmidt\": rule 8 "));
  EXPECT_THAT(r.out, ::testing::ContainsRegex("rule 8 .*: \"Maximilian Wolfgang Mustermann-Schmidt\" on line 2 is [0-9]+ px, "
                                              "[0-9]+ px too wide: line 2\n"));
  // The check of the pack names the missing id as the roster had it, from the builder's list beside it.
  EXPECT_THAT(r.out, HasSubstr("note: id 5 is missing: the pack builder left out roster line 5, \"Player F\": 5.psd is no photo"));
  EXPECT_THAT(readFile(out / "left-out.tsv"), HasSubstr("\n5\t5\t\tPlayer F\t5.psd is no photo"));
}

// What a decode may hold, from the photo's header alone: a PNG is decoded at its full width, a
// JPEG shrinks by up to 8 as it loads, a WebP to the portrait's size; an alpha band makes floats.
TEST(DecodeBudget, ThePhotosThatHoldMuchDecodeAFewAtOnceAndTheRestOnEveryCore) {
  auto header = [](const char* format, int w, int h, int bands, bool alpha) {
    platform_images::Portrait p;
    p.format = format;
    p.photoWidth = w;
    p.photoHeight = h;
    p.bands = bands;
    p.alpha = alpha;
    return p;
  };
  struct Case {
    const char* what;
    platform_images::Portrait photo;
    std::uint64_t atOnceAtLeast, atOnceAtMost;  // how many fit the budget together
  } cases[] = {
      {"an RGBA PNG 14000 wide (15 of them took 4.1 GB)", header("PNG", 14000, 14000, 4, true), 1, 2},
      {"an RGBA PNG 14000x3000", header("PNG", 14000, 3000, 4, true), 1, 2},
      {"an RGB PNG of 5000x6000", header("PNG", 5000, 6000, 3, false), 16, 64},
      {"a camera's JPEG, shrunk as it loads", header("JPEG", 6000, 4000, 3, false), 64, 100000},
      {"a large WebP, shrunk to the portrait", header("WebP", 8000, 8000, 4, true), 64, 100000},
  };
  for (const Case& c : cases) {
    const std::uint64_t cost = platform_images::decodeCost(c.photo, 468, 585);
    ASSERT_GT(cost, 0u) << c.what;
    const std::uint64_t atOnce = app::kDecodeBudget / cost;
    EXPECT_GE(atOnce, c.atOnceAtLeast) << c.what << ": " << cost << " bytes";
    EXPECT_LE(atOnce, c.atOnceAtMost) << c.what << ": " << cost << " bytes";
  }
}

// However many threads decode, what they hold together stays within the budget, and a decode
// larger than the whole budget runs alone.
TEST(DecodeBudget, WhatDecodesAtOnceStaysWithinTheBudget) {
  for (const std::uint64_t cost : {std::uint64_t{40}, std::uint64_t{150}}) {
    app::DecodeBudget budget(100);
    std::atomic<std::uint64_t> held{0}, most{0};
    std::atomic<int> running{0}, mostRunning{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
      threads.emplace_back([&] {
        for (int round = 0; round < 5; ++round) {
          const app::DecodeBudget::Held hold(budget, cost);
          const std::uint64_t now = held += std::min<std::uint64_t>(cost, 100);
          const int together = ++running;
          for (std::uint64_t m = most; now > m && !most.compare_exchange_weak(m, now);) {
          }
          for (int m = mostRunning; together > m && !mostRunning.compare_exchange_weak(m, together);) {
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(1));  // room for the others to try
          --running;
          held -= std::min<std::uint64_t>(cost, 100);
        }
      });
    for (std::thread& t : threads) t.join();
    EXPECT_LE(most.load(), 100u) << "cost " << cost;
    if (cost > 100) EXPECT_EQ(mostRunning.load(), 1) << "one larger than the budget runs alone";
    else EXPECT_LE(mostRunning.load(), 2);
  }
}

// A folder that is not there is said to be missing itself, not its roster.tsv (which sent the
// publisher looking for a file), in lines and in JSON.
TEST_F(CheckContentJson, APackThatIsNoFolderIsSaidToBeNone) {
  TempDir work;
  std::ofstream(work / "file") << "x";
  struct Case {
    std::string dir, says;
  };
  const std::vector<Case> cases{{work / "absent", "is not there (no such folder)"}, {work / "file", "is not a folder"}};
  for (const Case& c : cases) {
    const RunResult text = runGame("--check-content " + c.dir);
    EXPECT_EQ(text.exitCode, 2) << c.dir;
    EXPECT_EQ(text.out, "pitchquiz: content: " + c.dir + " " + c.says + "\npitchquiz: content: " + c.dir +
                            " cannot be used (1 problem)\n");
    const RunResult json = runGame("--check-content " + c.dir + " --format json");
    EXPECT_EQ(json.exitCode, 2) << c.dir;
    const auto report = nlohmann::json::parse(json.out, nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << json.out;
    EXPECT_EQ(report["usable"], false);
    ASSERT_EQ(report["problems"].size(), 1u);
    EXPECT_EQ(report["problems"][0]["file"], c.dir);
    EXPECT_EQ(report["problems"][0]["detail"], c.says);
  }
}

TEST_F(CheckContentJson, ListsEveryItemThatTheLinesCutAt20) {
  TempDir pack;
  fs::copy_file(std::string(build_settings::assetsDir) + "/roster.tsv", pack / "roster.tsv");
  fs::create_directories(pack / "players");
  save(bands(468, 585, {{0, 200, 0}}), pack.path() / "players" / "1.png");
  save(bands(80, 100, {{0, 200, 0}}), pack.path() / "players" / "2.jpg");
  fs::rename(pack.path() / "players" / "2.jpg", pack.path() / "players" / "2.png");
  // 3..1000 have no picture.
  const RunResult text = runGame("--check-content " + pack.str(), "", kWithin);
  EXPECT_EQ(text.exitCode, 2);
  EXPECT_THAT(text.out, HasSubstr("rule 10 (every id has one picture players/<id>.png, .jpg or .webp): missing: ids 3, 4, 5"));
  EXPECT_THAT(text.out, HasSubstr("and 978 more\n"));
  EXPECT_THAT(text.out, HasSubstr("a JPEG under a .png name, not a PNG: id 2\n"));
  EXPECT_THAT(text.out, HasSubstr("pitchquiz: content: the lists above stop at 20 items; --format json lists every one\n"));

  const RunResult json = runGame("--check-content " + pack.str() + " --format json", "", kWithin);
  EXPECT_EQ(json.exitCode, 2);
  const auto report = nlohmann::json::parse(json.out, nullptr, false);
  ASSERT_FALSE(report.is_discarded()) << json.out;
  EXPECT_EQ(report["usable"], false);
  EXPECT_EQ(report["pictures"], 1);
  std::vector<int> missing;
  for (const auto& p : report["problems"])
    if (p["rule"] == 10) missing = p["items"].get<std::vector<int>>();
  ASSERT_EQ(missing.size(), 998u);
  EXPECT_EQ(missing.front(), 3);
  EXPECT_EQ(missing.back(), 1000);
  EXPECT_EQ(report["problems"][1]["detail"], "a JPEG under a .png name, not a PNG");
  EXPECT_EQ(report["problems"][1]["file"], pack / "players");
  EXPECT_EQ(report["notes"][0]["text"], progress::kMakePackHint);

  // A folder name that is no UTF-8 (a Linux name may be any bytes) still gets its report, not
  // the JSON library's complaint with exit code 1.
  const std::string odd = pack / "pack-\xff\xfe";
  fs::create_directories(odd);
  const RunResult oddJson = runGame("--check-content '" + odd + "' --format json", "", kWithin);
  EXPECT_EQ(oddJson.exitCode, 2) << oddJson.err;
  const auto oddReport = nlohmann::json::parse(oddJson.out, nullptr, false);
  ASSERT_FALSE(oddReport.is_discarded()) << oddJson.out;
  EXPECT_EQ(oddReport["usable"], false);
  EXPECT_EQ(oddReport["dir"], pack / "pack-\xef\xbf\xbd\xef\xbf\xbd") << "each byte that is no UTF-8 shown as U+FFFD";
}

}  // namespace
}  // namespace app_test
