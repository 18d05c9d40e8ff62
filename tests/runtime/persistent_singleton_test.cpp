// The persistent-singleton base: the first live component is the instance, a newcomer removes
// itself, and a destroyed instance hands over without clearing its successor when it ends.
#include "tests/support/runtime_fixture.h"

namespace runtime_test {
namespace {

class keeper : public core::Component, public core::PersistentSingleton<keeper> {
 public:
  bool claimed = false;
  void onCreate() override { claimed = claimSingleton(); }
  static core::ClassInfo describe() { return core::describe<keeper>("keeper"); }
};

class PersistentSingletonTest : public RuntimeTest {
 protected:
  PersistentSingletonTest() { core::components().add(keeper::describe()); }
};

TEST_F(PersistentSingletonTest, TheFirstStaysANewcomerGoesAndAnEndedOneHandsOver) {
  writeScene(0, R"j({"objects": [
    {"name": "First", "components": [{"class": "keeper"}]},
    {"name": "Second", "components": [{"class": "keeper"}]},
    {"name": "Third", "active": false, "components": [{"class": "keeper"}]}
  ]})j");
  engine().loadSceneNow(0);
  keeper* first = keeper::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(&first->gameObject(), object("First"));
  EXPECT_TRUE(object("First")->persistent);
  EXPECT_TRUE(object("Second")->destroyed());
  frames(1);
  EXPECT_EQ(object("Second"), nullptr);
  EXPECT_EQ(keeper::Instance(), first);

  // The registered one is destroyed; before it is removed a newcomer claims the place.
  object("First")->destroy();
  object("Third")->setActive(true);
  keeper* third = keeper::Instance();
  ASSERT_NE(third, first);
  EXPECT_TRUE(third->claimed);
  frames(1);  // First is removed now: its end must leave Third registered
  EXPECT_EQ(object("First"), nullptr);
  EXPECT_EQ(keeper::Instance(), third);

  engine_.reset();
  EXPECT_EQ(keeper::Instance(), nullptr);
}

}  // namespace
}  // namespace runtime_test
