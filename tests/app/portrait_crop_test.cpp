// Where the pack builder cuts a portrait from its photo: around the face, the top of a tall
// photo, a focus given in the roster; what it warns of; --crop; and a real photo made into a pack.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <vips/vips.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/images/face_finder.h"
#include "platform/images/portrait_crop.h"
#include "tests/app/headless_run.h"

namespace app_test {
namespace {
namespace fs = std::filesystem;
using namespace platform_images;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr int kW = 468, kH = 585;

TEST(PortraitCrop, TheFaceIsWholeAndSitsWhereTheFrameWantsIt) {
  struct Case {
    const char* what;
    int photoWidth, photoHeight;
    Box face;
  };
  const Case cases[] = {
      {"tall, face in the upper middle", 600, 1800, {250, 500, 100, 120}},
      {"tall, face at the very top", 600, 1800, {250, 20, 100, 120}},
      {"tall, face at the very bottom", 600, 1800, {250, 1660, 100, 120}},
      {"wide, face at the left edge", 2000, 600, {12, 200, 110, 130}},
      {"wide, face at the right edge", 2000, 600, {1876, 200, 110, 130}},
      {"tall, face at the right edge, in the top corner", 600, 1800, {484, 20, 100, 120}},
      {"small, face filling most of the frame's height", 120, 150, {20, 8, 80, 130}},
      {"tall, a face of four fifths of the frame's height", 600, 1800, {100, 600, 400, 600}},
  };
  for (const Case& c : cases) {
    const CropPlan plan = planCrop(c.photoWidth, c.photoHeight, kW, kH, CropRule::face, {c.face}, std::nullopt);
    EXPECT_EQ(plan.how, "face") << c.what;
    EXPECT_NEAR(plan.crop.w / plan.crop.h, double(kW) / kH, 1e-9) << c.what;
    EXPECT_GE(plan.crop.x, 0) << c.what;
    EXPECT_GE(plan.crop.y, 0) << c.what;
    EXPECT_LE(plan.crop.right(), c.photoWidth + 1e-9) << c.what;
    EXPECT_LE(plan.crop.bottom(), c.photoHeight + 1e-9) << c.what;
    EXPECT_TRUE(faceWhole(c.face, plan.crop)) << c.what << ": crop " << plan.crop.x << "," << plan.crop.y << " "
                                              << plan.crop.w << "x" << plan.crop.h;
  }
  // With room all round, the face is centred across and its centre two fifths down.
  const Box face{250, 500, 100, 120};
  const CropPlan mid = planCrop(600, 1800, kW, kH, CropRule::face, {face}, std::nullopt);
  EXPECT_NEAR(mid.crop.x + mid.crop.w / 2, 300, 1e-6);
  EXPECT_NEAR((560 - mid.crop.y) / mid.crop.h, kFaceCentreDown, 1e-6);
  // Of several faces, the largest is the player's (the others are the crowd's).
  const CropPlan crowd =
      planCrop(600, 1800, kW, kH, CropRule::face, {{20, 1600, 40, 48}, face, {500, 40, 50, 60}}, std::nullopt);
  EXPECT_NEAR(crowd.crop.y, mid.crop.y, 1e-6);
}

TEST(PortraitCrop, WithoutAFaceATallPhotoKeepsItsTopAndAFocusWinsOverEverything) {
  // 600x1800: the crop is 600x750, 1050 rows are cut.
  for (CropRule rule : {CropRule::face, CropRule::top}) {
    const CropPlan top = planCrop(600, 1800, kW, kH, rule, {}, std::nullopt);
    EXPECT_EQ(top.how, "top");
    EXPECT_NEAR(top.crop.y, 0.15 * 1050, 1e-6);
    EXPECT_NEAR(top.crop.x, 0, 1e-6);
  }
  // A top rule is a centre one across a wide photo.
  EXPECT_NEAR(planCrop(2000, 600, kW, kH, CropRule::top, {}, std::nullopt).crop.x, (2000 - 480) / 2.0, 1e-6);
  // top and centre take no notice of a face; centre is the middle.
  const CropPlan centre = planCrop(600, 1800, kW, kH, CropRule::centre, {{250, 10, 100, 120}}, std::nullopt);
  EXPECT_EQ(centre.how, "centre");
  EXPECT_NEAR(centre.crop.y, 525, 1e-6);
  // A focus is put at the middle of the box, over a face found and any rule, kept inside the photo.
  for (CropRule rule : {CropRule::face, CropRule::top, CropRule::centre, CropRule::attention}) {
    const CropPlan f = planCrop(2000, 600, kW, kH, rule, {{100, 100, 100, 100}}, Focus{0.6, 0.5});
    EXPECT_EQ(f.how, "focus");
    EXPECT_NEAR(f.crop.x + f.crop.w / 2, 1200, 1e-6);
    EXPECT_NEAR(planCrop(2000, 600, kW, kH, rule, {}, Focus{1.0, 0.0}).crop.x, 2000 - 480, 1e-6);
  }
}

TEST(PortraitCrop, ABigCutOrABlowUpIsWarnedAboveItsThreshold) {
  struct Case {
    int w, h;
    int warnings;
    const char* says;
  };
  const Case cases[] = {
      {468, 585, 0, ""},
      {936, 1170, 0, ""},        // scaled down, nothing cut
      {468, 780, 0, ""},         // a quarter cut, exactly
      {468, 800, 1, "the crop leaves out 27 % of the photo (468x800 for a 468x585 portrait)"},
      {2000, 600, 1, "leaves out 76 %"},
      {234, 293, 0, ""},         // blown up 2 times, just
      {230, 287, 1, "blown up 2.04 times (230x287 to 468x585)"},
      {120, 150, 1, "blown up 3.9 times (120x150 to 468x585)"},
      {120, 300, 2, "blown up 3.9 times"},
  };
  for (const Case& c : cases) {
    const CropPlan plan = planCrop(c.w, c.h, kW, kH, CropRule::centre, {}, std::nullopt);
    const std::vector<std::string> said = cropWarnings(plan, c.w, c.h, kW, kH);
    ASSERT_EQ(static_cast<int>(said.size()), c.warnings) << c.w << "x" << c.h;
    if (c.warnings) {
      EXPECT_THAT(said.back(), HasSubstr(c.says)) << c.w << "x" << c.h;
    }
  }
}

TEST(PortraitCrop, AFocusCellIsTwoFractionsOrSaysWhatIsWrong) {
  struct Good {
    const char* text;
    double x, y;
  };
  for (const Good& g : {Good{"0.5,0.2", 0.5, 0.2}, Good{" 1 , 0 ", 1, 0}, Good{"0,5;0,25", 0.5, 0.25}, Good{".3;.7", 0.3, 0.7}}) {
    std::string why;
    const auto f = parseFocus(g.text, &why);
    ASSERT_TRUE(f) << g.text << ": " << why;
    EXPECT_DOUBLE_EQ(f->x, g.x) << g.text;
    EXPECT_DOUBLE_EQ(f->y, g.y) << g.text;
  }
  for (const char* bad : {"0.5", "1.2,0.3", "-0.1,0.5", "a,b", "0.1,0.2,0.3", "0.5,", "nan,0.5", "0.5;0.2;0.1"}) {
    std::string why;
    EXPECT_FALSE(parseFocus(bad, &why)) << bad;
    EXPECT_THAT(why, HasSubstr(std::string("the focus \"") + bad + "\"")) << bad;
  }
  std::string why = "untouched";
  EXPECT_FALSE(parseFocus("  ", &why));
  EXPECT_EQ(why, "");  // an empty cell is no focus, and nothing wrong
}

TEST(PortraitCrop, CropIsAMakePackChoiceOfFourRules) {
  for (const char* name : {"face", "top", "centre", "center", "attention"}) EXPECT_TRUE(parseCropRule(name)) << name;
  EXPECT_FALSE(parseCropRule("Face"));
  EXPECT_FALSE(parseCropRule(""));
  const std::pair<std::string, std::string> wrong[] = {
      {"--make-pack a b c --crop sideways", "--crop: sideways not in {face,top,centre,center,attention}"},
      {"--make-pack a b c --crop", "--crop"},
      {"--crop top", "--crop works only with --make-pack"},
  };
  for (const auto& [args, says] : wrong) {
    const RunResult r = runGame(args);
    EXPECT_EQ(r.exitCode, 64) << args << ": " << r.err;
    EXPECT_THAT(r.err, HasSubstr(says)) << args;
  }
}

// A picture's pixels as 8-bit RGB, scaled to `width` (0: as it is).
std::vector<std::uint8_t> rgbOf(const std::string& file, int width, int* height) {
  VipsImage* in = vips_image_new_from_file(file.c_str(), nullptr);
  if (!in) return {};
  VipsImage *scaled = nullptr, *flat = nullptr;
  vips_resize(in, &scaled, width ? double(width) / vips_image_get_width(in) : 1.0, nullptr);
  vips_extract_band(scaled, &flat, 0, "n", 3, nullptr);
  std::size_t size = 0;
  auto* pixels = static_cast<std::uint8_t*>(vips_image_write_to_memory(flat, &size));
  std::vector<std::uint8_t> out(pixels, pixels + size);
  *height = vips_image_get_height(flat);
  g_free(pixels);
  g_object_unref(flat);
  g_object_unref(scaled);
  g_object_unref(in);
  return out;
}

// The row of a tall photo a portrait of its full width was cut from, found by comparing the two
// (the portrait scaled back to the photo's width): what the pack shows, whatever the builder says.
int cutRow(const std::string& portrait, const std::string& photo, int photoWidth) {
  int ph = 0, qh = 0;
  const std::vector<std::uint8_t> p = rgbOf(photo, 0, &ph), q = rgbOf(portrait, photoWidth, &qh);
  int best = -1;
  double bestDiff = 1e300;
  for (int y = 0; y + qh <= ph; ++y) {
    double diff = 0;
    for (std::size_t i = 0; i < q.size(); ++i) diff += std::abs(int(p[y * photoWidth * 3 + i]) - int(q[i]));
    if (diff < bestDiff) bestDiff = diff, best = y;
  }
  return best;
}

TEST(PortraitCrop, APackOfARealPhotoKeepsItsFaceAndShowsItOnTheContactSheet) {
  if (!faceFindingBuilt()) GTEST_SKIP() << "built without OpenCV";
  ASSERT_EQ(VIPS_INIT("portrait_crop_test"), 0);
  // A public-domain portrait (Debian's scikit-image ships it), cut to a tall strip of 161x358:
  // its face, brows to chin, looked at by hand.
  const Box face{45, 49, 71, 81};
  const double cropHeight = 161.0 * kH / kW;
  TempDir work;
  const fs::path photos = work / "photos";
  fs::create_directories(photos);
  const fs::path real = fs::path(__FILE__).parent_path() / "photos" / "astronaut-tall.jpg";
  for (int id = 1; id <= 2; ++id) fs::copy_file(real, photos / (std::to_string(id) + ".jpg"));
  // The second row's focus is her suit's (the bottom): the publisher's word wins over her face.
  std::ofstream(work / "roster.csv") << "id,name,focus\n1,Eileen Collins,\n2,Eileen Collins Again,\"0.5,1\"\n";

  for (const std::string rule : {"face", "centre"}) {
    const fs::path out = work / ("pack-" + rule);
    const RunResult r = runGame("--make-pack " + (work / "roster.csv") + " " + photos.string() + " " + out.string() +
                                " --crop " + rule + (rule == "face" ? " --format json" : ""), "", "timeout -k 5 120");
    ASSERT_THAT(r.err, HasSubstr("wrote " + out.string() + ": 2 players")) << r.err;
    // Blown up 2.91 times: said on the entry's line, with its name.
    EXPECT_THAT(r.err, HasSubstr("roster.csv line 2 \"Eileen Collins\": blown up 2.91 times (161x358 to 468x585)"));
    const int kept = cutRow((out / "players" / "1.png").string(), real.string(), 161);
    const int focused = cutRow((out / "players" / "2.png").string(), real.string(), 161);
    EXPECT_NEAR(focused, 358 - cropHeight, 1.5) << rule << ": the focus at the bottom keeps the bottom";
    EXPECT_EQ(faceWhole(face, {0, double(kept), 161, cropHeight}), rule == "face")
        << rule << ": cut from row " << kept << " (today's centre crop cuts through her forehead)";
    if (rule == "face") {
      const nlohmann::json doc = nlohmann::json::parse(r.out, nullptr, false);
      ASSERT_TRUE(doc.is_object()) << r.out;
      ASSERT_EQ(doc["cropWarnings"].size(), 4u) << r.out;  // a cut and a blow-up each
      EXPECT_EQ(doc["cropWarnings"][1], (nlohmann::json{{"line", 2}, {"name", "Eileen Collins"},
                                                          {"why", "blown up 2.91 times (161x358 to 468x585): a larger photo would be sharper"}}));
      // The contact sheet beside the pack: each portrait in the page, its line, name, rule and warnings.
      const std::string sheet = readFile((work / "pack-face-contact-sheet.html"));
      EXPECT_THAT(sheet, HasSubstr("<b>Eileen Collins</b><div class=\"n\">id 1 · line 2 · face</div>"));
      EXPECT_THAT(sheet, HasSubstr("<b>Eileen Collins Again</b><div class=\"n\">id 2 · line 3 · focus</div>"));
      EXPECT_THAT(sheet, HasSubstr("blown up 2.91 times"));
      EXPECT_THAT(sheet, HasSubstr("src=\"data:image/jpeg;base64,/9j/"));  // a JPEG in the page
      EXPECT_THAT(sheet, Not(HasSubstr("no preview")));
    }
  }
}

}  // namespace
}  // namespace app_test
