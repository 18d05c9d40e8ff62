// Keyboard shortcuts declared on buttons in scene files.
#include "runtime/scene_loader.h"
#include "tests/support/runtime_fixture.h"

namespace runtime_test {
namespace {

// The tests tell which button was pressed by the number it passes to the recorder's pick. Key
// events carry no position, and `k` stays empty for those that are not shortcuts.
class ShortcutTest : public RuntimeTest {
 protected:
  recorder& target() { return *object("Target")->getComponent<recorder>(); }
  void key(core::InputEvent::Type type, const std::string& k = "") { engine().handleInput({type, 0, 0, k}); }
};

TEST_F(ShortcutTest, AKeyPressesTheTopmostShownButtonThatDeclaresIt) {
  // Next and Over both declare "enter", but Over's panel starts hidden. The differing arguments, 5
  // and 9, show which of them answered.
  writeScene(0, R"j({"objects": [
    {"name": "Target", "components": [{"class": "recorder"}]},
    {"name": "One", "rect": [0, 0, 10, 10], "button": {"onClick": "recorder.pick(1)", "key": "1"}},
    {"name": "Two", "rect": [0, 20, 10, 10], "button": {"onClick": "recorder.pick(2)", "key": "2"}},
    {"name": "Next", "rect": [0, 40, 10, 10], "button": {"onClick": "recorder.pick(5)", "key": "enter"}},
    {"name": "Panel", "active": false, "children": [
      {"name": "Over", "rect": [0, 60, 10, 10], "button": {"onClick": "recorder.pick(9)", "key": "enter"}}]},
    {"name": "Home", "rect": [0, 80, 10, 10], "button": {"onClick": "recorder.pick(7)", "key": "escape"}}
  ]})j");
  engine().loadSceneNow(0);
  frames(1);
  using T = core::InputEvent::Type;
  key(T::shortcut, "2");
  EXPECT_EQ(target().lastArg, 2);
  key(T::shortcut, "3");  // nobody's
  // lastArg keeps its value until another pick, so an unchanged 2 means that nothing was pressed.
  EXPECT_EQ(target().lastArg, 2);
  key(T::keyActivate);  // no focus ring: the button that declares "enter"
  EXPECT_EQ(target().lastArg, 5);
  object("Panel")->setActive(true);
  key(T::keyActivate);  // the panel drawn on top wins
  EXPECT_EQ(target().lastArg, 9);
  key(T::keyBack);
  EXPECT_EQ(target().lastArg, 7);
  object("One")->setActive(false);
  key(T::shortcut, "1");  // hidden buttons take no keys
  EXPECT_EQ(target().lastArg, 7);
  // With a focus ring, Enter presses the focused button instead.
  key(T::keyNext);
  // One is hidden by now, so the ring's first stop is Two. The result is its 2, although Over is
  // still shown and declares "enter".
  key(T::keyActivate);
  EXPECT_EQ(target().lastArg, 2);
}

TEST_F(ShortcutTest, AnUnknownKeyNameIsAnErrorAtLoad) {
  // These are raw JSON values spliced into the file, hence the inner quotes: 3 is a number rather
  // than the key "3", and the last is an empty string.
  for (const char* k : {"\"F1\"", "\"A\"", "\"12\"", "3", "\"\""}) {
    writeScene(0, std::string(R"j({"objects": [{"name": "T", "components": [{"class": "recorder"}]},
      {"name": "B", "button": {"onClick": "recorder.poke()", "key": )j") + k + "}}]}");
    try {
      engine().validateScenes();
      // ADD_FAILURE lets the loop go on to the remaining names, where FAIL would end the test.
      ADD_FAILURE() << k << " was accepted";
    } catch (const runtime::SceneError& e) {
      EXPECT_NE(std::string(e.what()).find("object 'B', field 'button.key'"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace runtime_test
