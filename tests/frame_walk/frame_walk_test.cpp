// The engine's frame walks: it collects its objects once, and again only when a tree changed
// shape, so every change must reach the next frame. A walk kept too long reaches freed objects,
// which the sanitizer build reports (./test runs this program there), or misses new ones. Its
// own program, so the sanitizer build compiles this and not the whole runtime suite.
#include <map>
#include <string>

#include "tests/support/runtime_fixture.h"

namespace runtime_test {
namespace {

// Counts its object's frames by name, so a test sees which objects a frame reached.
class ticker : public core::Component {
 public:
  static std::map<std::string, int>& ticks() {
    static std::map<std::string, int> t;
    return t;
  }
  void onUpdate() override { ++ticks()[gameObject().name()]; }
  static core::ClassInfo describe() { return core::describe<ticker>("ticker"); }
};

class FrameWalkTest : public RuntimeTest {
 protected:
  FrameWalkTest() {
    core::components().add(ticker::describe());
    ticker::ticks().clear();
  }
};

TEST_F(FrameWalkTest, EachFrameReachesExactlyTheObjectsLeftAfterDestroysMovesAndSceneLoads) {
  writeScene(0, R"j({"objects": [
    {"name": "A", "components": [{"class": "ticker"}]},
    {"name": "B", "components": [{"class": "ticker"}]},
    {"name": "C", "children": [{"name": "D", "components": [{"class": "ticker"}]}]}
  ]})j");
  writeScene(1, R"j({"objects": [{"name": "E", "components": [{"class": "ticker"}]}]})j");
  using Ticks = std::map<std::string, int>;
  engine().loadSceneNow(0);
  frames(1);
  EXPECT_EQ(ticker::ticks(), (Ticks{{"A", 1}, {"B", 1}, {"D", 1}}));

  object("B")->destroy();  // a scene root: no more frames; the end of the frame removes it
  frames(3);
  EXPECT_EQ(ticker::ticks(), (Ticks{{"A", 4}, {"B", 1}, {"D", 4}}));
  EXPECT_EQ(object("B"), nullptr);
  object("D")->destroy();  // a child
  frames(2);
  EXPECT_EQ(ticker::ticks(), (Ticks{{"A", 6}, {"B", 1}, {"D", 4}}));

  engine().makePersistent(*object("A"));  // moved to the kept-alive roots: still once a frame
  frames(1);
  EXPECT_EQ(ticker::ticks()["A"], 7);

  engine().loadSceneNow(1);
  frames(2);
  EXPECT_EQ(ticker::ticks(), (Ticks{{"A", 9}, {"B", 1}, {"D", 4}, {"E", 2}}));
}

}  // namespace
}  // namespace runtime_test
