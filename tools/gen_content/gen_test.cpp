// Checks of the content generator: the PNG and WAV files decode as what was drawn, players are
// reproducible and distinct, verdict looks carry a mark, and re-runs skip what is up to date.
#include "tests/support/temp_dir.h"
#include <gtest/gtest.h>
#include <png.h>
#include <webp/decode.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <set>

#include "tools/gen_content/audio_synth.h"
#include "tools/gen_content/house_ads.h"
#include "tools/gen_content/pack.h"
#include "tools/gen_content/png_writer.h"
#include "tools/gen_content/webp_writer.h"
#include "tools/gen_content/portrait.h"
#include "tools/gen_content/rng.h"
#include "tools/gen_content/text.h"
#include "tools/gen_content/ui_looks.h"
#include "tools/gen_content/wav_writer.h"

namespace gen {
namespace {

namespace fs = std::filesystem;

// Runs the generator's drawing, sound and job code and judges the bytes that come out, not the
// objects that made them. Pictures are encoded and read back through libpng into an Image, and
// sounds go through encodeWav and parseWav into a Wav. A failed decode yields an empty result,
// which the size and channel assertions turn into a test failure. The Runner tests write real
// files into a temporary folder and compare its listing, and the last one also starts the
// generator as a separate process.
struct Image {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
};

// Decodes with libpng, which checks every chunk's CRC and the zlib stream's checksum.
Image decode(const std::vector<uint8_t>& bytes) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return {};
  // The format has to be set before PNG_IMAGE_SIZE, which derives the buffer size from it: 53 x 31
  // pixels at 4 bytes give 6572. Asking for RGBA also makes libpng add alpha 255 to files without
  // an alpha channel, so opaque pictures compare directly with their source.
  img.format = PNG_FORMAT_RGBA;
  Image out{static_cast<int>(img.width), static_cast<int>(img.height), std::vector<uint8_t>(PNG_IMAGE_SIZE(img))};
  if (!png_image_finish_read(&img, nullptr, out.rgba.data(), 0, nullptr)) return {};
  return out;
}

std::vector<uint8_t> readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  // A file that cannot be opened reads as an empty vector, so a missing output shows up as a
  // mismatch in the caller.
  return {std::istreambuf_iterator<char>(in), {}};
}

const Font& font() {
  // Loaded at the first call and kept until the process ends, so references handed to the drawing
  // code and the jobs stay valid.
  static Font f(PQ_GEN_FONT);
  return f;
}

Canvas drawLook(const std::vector<Look>& looks, const std::string& file) {
  for (const Look& l : looks)
    if (l.file == file) return l.draw(font());
  // ADD_FAILURE records the failure without leaving the function, so a canvas still has to be
  // returned.
  ADD_FAILURE() << "no look " << file;
  return Canvas(1, 1);
}

using TempDir = testing_support::TempDir;

TEST(PngWriter, DecodesToTheExactPixelsWithAndWithoutAlpha) {
  for (bool opaque : {true, false}) {
    const int w = 53, h = 31;
    std::vector<uint8_t> px(w * h * 4);
    Rng rng(opaque ? 1 : 2);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* p = &px[(y * w + x) * 4];
        bool noisy = x > w / 2;  // a smooth half and a noisy half, so every row filter gets used
        p[0] = static_cast<uint8_t>(noisy ? rng.below(256) : x * 4);
        p[1] = static_cast<uint8_t>(noisy ? rng.below(256) : y * 7);
        // In the smooth half x is at most 26 and y at most 30, so x * 4 and y * 7 fit a byte (104
        // and 210), while x * y wraps: 26 * 30 = 780 is stored as 12.
        p[2] = static_cast<uint8_t>(noisy ? rng.below(256) : x * y);
        p[3] = opaque ? 255 : static_cast<uint8_t>(rng.below(256));
      }
    Image img = decode(encodePng(w, h, px.data(), 1));
    ASSERT_EQ(img.w, w);
    ASSERT_EQ(img.h, h);
    // The comparison covers all four channels, so the colour under a pixel with alpha 0 has to
    // survive as well.
    EXPECT_EQ(img.rgba, px) << (opaque ? "opaque" : "translucent");
  }
}

TEST(Portraits, SameIdGivesSameBytesAndDifferentIdsLookDifferent) {
  auto a = encodePng(drawPortrait(7, font()));
  EXPECT_EQ(a, encodePng(drawPortrait(7, font())));
  Image seven = decode(a), eight = decode(encodePng(drawPortrait(8, font())));
  ASSERT_EQ(seven.w, kPortraitWidth);
  ASSERT_EQ(seven.h, kPortraitHeight);
  ASSERT_EQ(eight.rgba.size(), seven.rgba.size());
  double diff = 0;
  // The bytes are promoted to int, so the difference may be negative before abs. The mean runs
  // over alpha too: if alpha is equal in both pictures, a mean of 12 needs an average difference
  // of 16 in the colour channels.
  for (size_t i = 0; i < seven.rgba.size(); ++i) diff += std::abs(seven.rgba[i] - eight.rgba[i]);
  EXPECT_GT(diff / seven.rgba.size(), 12.0) << "two players should differ in far more than a detail";
}

TEST(Portraits, TraitsCombineIntoNearlyUniquePlayers) {
  std::vector<PlayerTraits> all;
  for (int id = 1; id <= kPlayerCount; ++id) all.push_back(traitsFor(id));
  int duplicates = 0;
  // Each pair is counted once. Three identical players make three pairs and already exceed the
  // limit of 2.
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = i + 1; j < all.size(); ++j) duplicates += all[i] == all[j];
  EXPECT_LE(duplicates, 2);
  // Each trait on its own must vary too, not only the shirt number.
  std::set<int> hair, skin, pattern, kit, beard;
  for (auto& t : all) hair.insert(t.hairStyle), skin.insert(t.skin), pattern.insert(t.kitPattern),
      kit.insert(t.kitPrimary), beard.insert(t.beard);
  EXPECT_GE(hair.size(), 10u);
  EXPECT_GE(skin.size(), 8u);
  EXPECT_GE(pattern.size(), 6u);
  EXPECT_GE(kit.size(), 12u);
  EXPECT_GE(beard.size(), 5u);
}

// Which pixels of a disc are bright (white-ish): the shape of a white mark or a white badge.
std::vector<bool> brightShape(const Image& img, Vec2 centre, float radius) {
  // Pixels are appended in scan order and those outside the disc are left out, so two pictures of
  // equal width, sampled with the same centre and radius, have the same pixel at each index.
  std::vector<bool> out;
  for (int y = int(centre.y - radius); y <= int(centre.y + radius); ++y)
    for (int x = int(centre.x - radius); x <= int(centre.x + radius); ++x) {
      if (length(Vec2{x + 0.5f, y + 0.5f} - centre) > radius) continue;
      // The disc must lie within the picture, as the index is not range-checked. For the badge at
      // (384, 58) with radius 34, x runs from 350 to 418 in a frame 440 wide.
      const uint8_t* p = &img.rgba[(y * img.w + x) * 4];
      // The test is on the sum of the channels, not on each one: (255, 255, 136) adds up to 646
      // and just passes 645.
      out.push_back(p[3] > 128 && (p[0] + p[1] + p[2]) > 3 * 215);
    }
  return out;
}

TEST(UiLooks, VerdictsCarryATickOrACrossNotOnlyAColour) {
  // The badge of a verdict: on the left of an answer button, at the top right of a photo frame.
  struct Pair { const char* correct; const char* wrong; Vec2 badge; };
  for (const Pair& look : {Pair{"button_correct.png", "button_wrong.png", {78, 66}},
                           Pair{"frame_correct.png", "frame_wrong.png", {384, 58}}}) {
    std::vector<bool> shapes[2];
    int i = 0;
    for (const char* file : {look.correct, look.wrong}) {
      // Index 0 receives the correct look and index 1 the wrong one.
      std::vector<bool>& shape = shapes[i++] = brightShape(decode(encodePng(drawLook(uiLooks(), file))), look.badge, 34);
      size_t bright = std::count(shape.begin(), shape.end(), true);
      // A mark is a light shape on a coloured badge or a coloured shape on a light one.
      EXPECT_GT(bright, shape.size() / 8) << file << " has no light badge or mark";
      EXPECT_GT(shape.size() - bright, shape.size() / 8) << file << " has no mark on its badge";
    }
    size_t differing = 0;
    // Only the bright pattern is compared, so a change of colour that leaves the same pixels
    // bright counts as no difference.
    for (size_t k = 0; k < shapes[0].size(); ++k) differing += shapes[0][k] != shapes[1][k];
    EXPECT_GT(differing, shapes[0].size() / 8) << look.correct << " and " << look.wrong << " need different marks";
  }
}

TEST(UiLooks, FramesAreTransparentWhereThePhotoShows) {
  Image frame = decode(encodePng(drawLook(uiLooks(), "frame_hint.png")));
  ASSERT_EQ(frame.w, 440);
  ASSERT_EQ(frame.h, 540);
  auto alpha = [&](int x, int y) { return frame.rgba[(y * frame.w + x) * 4 + 3]; };
  EXPECT_EQ(alpha(220, 270), 0);
  // This point is 60 pixels from both the left and the bottom edge, so the opening is checked near
  // a corner as well as in the middle.
  EXPECT_EQ(alpha(60, 480), 0);
  EXPECT_EQ(alpha(220, 30), 255);  // the ring
  EXPECT_EQ(alpha(25, 270), 255);
}

struct Wav {
  int channels = 0, rate = 0, bits = 0;
  std::vector<int16_t> samples;
};

// Accepts only the plain layout of a 44-byte header with "data" at offset 36, format 1 (PCM) and
// both size fields matching the file length. Anything else returns with channels at 0. The length
// check comes first because the other conditions read fixed offsets.
Wav parseWav(const std::vector<uint8_t>& f) {
  // Each byte is widened to uint32_t before shifting, as a top byte of 128 or more would otherwise
  // shift into the sign bit of an int.
  auto u32 = [&](size_t at) { return uint32_t(f[at]) | uint32_t(f[at + 1]) << 8 | uint32_t(f[at + 2]) << 16 | uint32_t(f[at + 3]) << 24; };
  auto u16 = [&](size_t at) { return uint16_t(f[at] | f[at + 1] << 8); };
  Wav w;
  if (f.size() < 44 || std::memcmp(f.data(), "RIFF", 4) || std::memcmp(&f[8], "WAVEfmt ", 8) ||
      std::memcmp(&f[36], "data", 4) || u32(4) != f.size() - 8 || u32(40) != f.size() - 44 || u16(20) != 1)
    return w;
  w.channels = u16(22), w.rate = static_cast<int>(u32(24)), w.bits = u16(34);
  // The byte rate must equal the sample rate times the block size: 22050 * 2 = 44100 for 16-bit
  // mono.
  if (u32(28) != u32(24) * u16(32)) return {};
  for (size_t i = 44; i + 1 < f.size(); i += 2) w.samples.push_back(static_cast<int16_t>(u16(i)));
  return w;
}

TEST(Sounds, EffectsAreAudibleUnclippedMonoClipsOfSensibleLength) {
  std::map<std::string, std::pair<double, double>> length = {
      {"menu.wav", {0.02, 0.3}}, {"winner.wav", {1.6, 2.6}}, {"correctAnswer.wav", {0.3, 1.0}}};
  ASSERT_EQ(soundEffects().size(), 8u);
  EXPECT_EQ(soundEffects()[0].file, "menu.wav");
  EXPECT_EQ(soundEffects()[7].file, "coin.wav");
  for (const SoundEffect& fx : soundEffects()) {
    Wav w = parseWav(encodeWav(fx.make()));
    ASSERT_EQ(w.channels, 1) << fx.file;
    EXPECT_EQ(w.rate, 22050);
    EXPECT_EQ(w.bits, 16);
    double seconds = w.samples.size() / 22050.0;
    // Effects without an entry get the general range. The count check keeps operator[] from
    // inserting a 0 to 0 range for them.
    auto [lo, hi] = length.count(fx.file) ? length[fx.file] : std::pair{0.02, 1.5};
    EXPECT_GE(seconds, lo) << fx.file;
    EXPECT_LE(seconds, hi) << fx.file;
    int peak = 0;
    // Widening to int first lets -32768 become 32768, which then fails the clipping check below.
    for (int16_t s : w.samples) peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 8000) << fx.file << " is nearly silent";
    EXPECT_LT(peak, 32767) << fx.file << " clips";
  }
}

TEST(Sounds, MusicLoopsWithoutAClick) {
  Wav w = parseWav(encodeWav(musicLoop()));
  ASSERT_EQ(w.channels, 1);
  double seconds = w.samples.size() / 22050.0;
  EXPECT_NEAR(seconds, 16.0, 0.5);
  ASSERT_FALSE(w.samples.empty());
  // The jump from the last sample back to the first must be as small as a step inside the tune.
  EXPECT_EQ(w.samples.front(), 0);
  EXPECT_LE(std::abs(int(w.samples.back())), 64);
  long loud = 0;
  // At 16 s there are 352800 samples, so more than 35280 of them must exceed 3000 in size.
  for (int16_t s : w.samples) loud += std::abs(int(s)) > 3000;
  EXPECT_GT(loud, static_cast<long>(w.samples.size() / 10)) << "the music should play throughout";
}

// Picks five jobs that cover portraits, a look and a sound, which keeps the runner tests short.
// Matching is on the file name alone, and the name is copied before the job is moved out.
std::vector<Job> someJobs(const fs::path& out) {
  std::vector<Job> picked;
  for (Job& j : contentJobs(out, font())) {
    auto name = j.path.filename().string();
    if (name == "1.webp" || name == "2.webp" || name == "500.webp" || name == "button_wrong.png" || name == "coin.wav")
      picked.push_back(std::move(j));
  }
  return picked;
}

// Returns paths relative to dir in sorted order, so the order in which the folder is walked does
// not matter. Folders themselves are not listed.
std::set<std::string> filesUnder(const fs::path& dir) {
  std::set<std::string> names;
  for (auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) names.insert(fs::relative(e.path(), dir).string());
  return names;
}

TEST(Runner, WritesOnceThenSkipsWhatIsUpToDate) {
  TempDir tmp;
  auto jobs = someJobs(tmp.path());
  ASSERT_EQ(jobs.size(), 5u);
  auto now = fs::file_time_type::clock::now();
  // The reference time lies five seconds back, so files written by this test count as newer even
  // where the file system rounds time stamps down a little.
  RunOptions opts{2, now - std::chrono::seconds(5), nullptr};
  // A portrait an older generator wrote as PNG goes once its WebP is there.
  fs::create_directories(tmp.path() / "players");
  std::ofstream(tmp.path() / "players/2.png") << "an older portrait";

  RunResult first = runJobs(jobs, opts);
  ASSERT_EQ(first.error, "");
  EXPECT_EQ(first.written, 5);
  // The exact set also proves that the old 2.png is gone.
  EXPECT_EQ(filesUnder(tmp.path()), (std::set<std::string>{"players/1.webp", "players/2.webp", "players/500.webp",
                                                           "ui/button_wrong.png", "sounds/coin.wav"}));
  const std::vector<uint8_t> p500 = readFile(tmp.path() / "players/500.webp");
  int w = 0, h = 0;
  ASSERT_TRUE(WebPGetInfo(p500.data(), p500.size(), &w, &h));
  EXPECT_EQ(w, kPortraitWidth);
  EXPECT_EQ(h, kPortraitHeight);
  // Opaque and lossy: a photo's size, not a PNG's.
  EXPECT_LT(p500.size(), encodePng(drawPortrait(500, font())).size() / 4);
  // Equal bytes require both that encoding is reproducible and that the runner stores the result
  // unchanged.
  EXPECT_EQ(readFile(tmp.path() / "players/2.webp"), encodeWebp(drawPortrait(2, font())));

  RunResult second = runJobs(jobs, opts);
  EXPECT_EQ(second.written, 0);
  EXPECT_EQ(second.upToDate, 5);

  // A file older than the generator, and a missing one, are made again.
  fs::last_write_time(tmp.path() / "ui/button_wrong.png", now - std::chrono::hours(1));
  fs::remove(tmp.path() / "sounds/coin.wav");
  RunResult third = runJobs(jobs, opts);
  EXPECT_EQ(third.written, 2);
  EXPECT_EQ(third.upToDate, 3);
  // The remade file must carry a fresh time stamp, or every later run would make it again.
  EXPECT_GE(fs::last_write_time(tmp.path() / "ui/button_wrong.png"), opts.reference);

  // A newer generator makes everything again.
  opts.reference = fs::file_time_type::clock::now() + std::chrono::hours(1);
  // With the reference an hour ahead, even the files written a moment ago are too old.
  EXPECT_EQ(runJobs(jobs, opts).written, 5);
  EXPECT_EQ(filesUnder(tmp.path()).size(), 5u) << "no temporary file may be left behind";
}

TEST(Runner, FailuresNameTheFileAtFault) {
  TempDir tmp;
  std::ofstream(tmp.path() / "plain-file") << "x";
  // The future reference keeps anything already on disk, such as the folder created below, from
  // passing as up to date.
  RunOptions opts{2, fs::file_time_type::clock::now() + std::chrono::hours(1), nullptr};
  RunResult noFolder = runJobs(someJobs(tmp.path() / "plain-file" / "out"), opts);
  EXPECT_NE(noFolder.error.find("plain-file"), std::string::npos) << noFolder.error;
  EXPECT_EQ(noFolder.written, 0);

  // A folder squatting on an output's name cannot be replaced by the file.
  fs::create_directories(tmp.path() / "out/players/500.webp/inside");
  RunResult blocked = runJobs(someJobs(tmp.path() / "out"), opts);
  EXPECT_NE(blocked.error.find("players/500.webp"), std::string::npos) << blocked.error;
  // A failed run must clean up its partial files too.
  for (auto& name : filesUnder(tmp.path() / "out")) EXPECT_EQ(name.find(".part"), std::string::npos) << name;

  // The program reports such failures with exit code 1.
  std::string cmd = std::string(PQ_GEN_BINARY) + " --out " + (tmp.path() / "plain-file" / "x").string() + " 2>/dev/null >/dev/null";
  // std::system returns a wait status rather than the exit code, so it is unpacked with the
  // WIFEXITED and WEXITSTATUS macros.
  int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
}  // namespace gen
