// The notice over the screen: shown for its seconds, then gone; it never takes a tap.
#include <gtest/gtest.h>

#include "app/notice_overlay.h"

namespace {

TEST(NoticeOverlay, ShowsForItsSecondsTakesNoTapAndANewNoticeReplacesTheOld) {
  core::ManualClock clock;
  app::NoticeOverlay notice(clock);
  core::DrawList list;
  notice.draw(list);
  EXPECT_TRUE(list.empty());

  EXPECT_EQ(notice.endsAt(), std::nullopt);
  notice.show("first", 3.5);
  EXPECT_EQ(notice.endsAt(), 3'500'000);  // an idle window wakes then to take it away
  clock.set(3'499'999);
  notice.draw(list);
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list.back().text, "first");
  EXPECT_FALSE(notice.press(540, 160));  // the scene below keeps its taps

  notice.show("second", 1);
  clock.set(4'000'000);
  list.clear();
  notice.draw(list);
  EXPECT_EQ(list.back().text, "second");
  clock.set(4'499'999 + 1);
  list.clear();
  notice.draw(list);
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(notice.shown());
  EXPECT_EQ(notice.endsAt(), std::nullopt);
}

}  // namespace
