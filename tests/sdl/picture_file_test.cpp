// Pictures from untrusted files: decoded only when the header says they are small enough, and a
// picture cut short is an error, not a half picture. The font's coverage and widths as the
// content check sees them.
#include "platform/sdl/picture_file.h"

#include <gtest/gtest.h>

#include "build_settings.h"
#include "platform/sdl/font_metrics.h"
#include "sdl_fixtures.h"

namespace {

std::string bytesOf(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PictureFile, DecodesOnlyWholePngsOfBoundedSize) {
  sdl_test::TempDir dir;
  const core::Color grey{128, 128, 128, 255};
  sdl_test::writePng(dir / "good.png", 360, 450, grey, {0, 0, 0, 255});
  const std::string good = bytesOf(dir / "good.png");
  ASSERT_GT(good.size(), 100u);
  std::string huge = good;  // the same picture with its header claiming 20000x20000
  for (std::size_t at : {16u, 20u}) huge.replace(at, 4, std::string("\0\0\x4e\x20", 4));

  struct Case {
    const char* what;
    std::string bytes;
    const char* says;  // "" when it decodes
  };
  const std::vector<Case> cases{
      {"whole", good, ""},
      {"cut in half", good.substr(0, good.size() / 2), "does not decode"},
      {"cut after the header", good.substr(0, 33), "does not decode"},
      {"without its end chunk", good.substr(0, good.size() - 12), ""},  // every pixel is there
      {"a huge header", huge, "the header says 20000x20000, more than 4096x4096"},
      {"not a PNG", "GIF89a" + good.substr(6), "is not a PNG"},
      {"empty", "", "is not a PNG"},
  };
  for (const Case& c : cases) {
    std::string why;
    platform_sdl::SurfacePtr s = platform_sdl::decodePicture(c.bytes, &why);
    EXPECT_EQ(static_cast<bool>(s), std::string(c.says).empty()) << c.what << ": " << why;
    EXPECT_NE(why.find(c.says), std::string::npos) << c.what << ": " << why;
    if (s) {
      EXPECT_EQ(s->w, 360) << c.what;
      EXPECT_EQ(s->h, 450) << c.what;
    }
  }
  std::string why;
  EXPECT_FALSE(platform_sdl::loadPicture(dir / "none.png", &why));
  EXPECT_EQ(why, "is missing");
}

TEST(FontMetrics, TheGameFontDrawsTurkishAndMeasuresLikeTheRenderer) {
  platform_sdl::FontMetrics font(build_settings::fontPath);
  ASSERT_TRUE(font.ok()) << font.error();
  for (char32_t c : {U'A', U'\u00E7', U'\u011F', U'\u0131', U'\u0130', U'\u00F6', U'\u015F', U'\u00FC', U'\u0416', U'\u03A9'})
    EXPECT_TRUE(font.draws(c)) << std::hex << static_cast<unsigned>(c);
  for (char32_t c : {U'\u4E2D', U'\uAC00', U'\u3042', U'\u0915', U'\uE000'})
    EXPECT_FALSE(font.draws(c)) << std::hex << static_cast<unsigned>(c);
  // Wider with every character and with the size; 0 for nothing.
  EXPECT_EQ(font.width("", 34), 0);
  EXPECT_LT(font.width("Ali", 34), font.width("Ali Ak", 34));
  EXPECT_LT(font.width("\u00C7a\u011Flar", 34), font.width("\u00C7a\u011Flar", 54));

  platform_sdl::FontMetrics missing("/no/such/font.ttf");
  EXPECT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find("/no/such/font.ttf"), std::string::npos) << missing.error();
}

}  // namespace
