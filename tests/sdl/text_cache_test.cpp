// Texts as textures: bounded by bytes as well as by count, without rendering a frame's texts twice.
#include "platform/sdl/text_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_settings.h"
#include "tests/sdl/sdl_fixtures.h"

namespace {

class TextCacheTest : public ::testing::Test {
 protected:
  sdl_test::SoftwareTarget target_;
  SDL_Renderer* renderer_ = target_.renderer();
};

TEST_F(TextCacheTest, ARunThroughManyNamesStaysWithinTheBudgetAndAFramesTextsAreRenderedOnce) {
  platform_sdl::TextCache texts(renderer_, build_settings::fontPath);
  const std::size_t budget = 200 * 1000;
  texts.setBudget(budget);
  const auto name = [](int i) { return "Player Number " + std::to_string(i); };
  std::size_t largest = 0;
  for (int question = 0; question < 300; ++question) {
    texts.nextFrame();
    std::vector<const platform_sdl::TextCache::Block*> frame;
    for (int b = 0; b < 4; ++b) frame.push_back(texts.get(name(question * 4 + b), 27, 322, core::Align::center));
    for (int b = 0; b < 4; ++b) {  // the same frame again: every text is still the block it drew
      ASSERT_TRUE(frame[b]);
      EXPECT_EQ(texts.get(name(question * 4 + b), 27, 322, core::Align::center), frame[b]) << question;
    }
    largest = std::max(largest, texts.cost());
  }
  EXPECT_LE(largest, budget + 4 * 322 * 40 * 4);  // at most one frame's texts beyond the budget
  EXPECT_GT(largest, budget / 2);                  // and the budget is really used, not the count alone

  // A frame with more texts than the budget holds keeps them all for that frame.
  texts.nextFrame();
  std::vector<const platform_sdl::TextCache::Block*> crowded;
  for (int i = 0; i < 60; ++i) crowded.push_back(texts.get(name(10000 + i), 27, 322, core::Align::left));
  EXPECT_GT(texts.cost(), budget);
  for (int i = 0; i < 60; ++i) EXPECT_EQ(texts.get(name(10000 + i), 27, 322, core::Align::left), crowded[i]) << i;
}

}  // namespace
