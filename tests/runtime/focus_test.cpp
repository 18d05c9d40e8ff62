// The modal rule and the focus ring: input reaches only the buttons of the topmost shown panel
// that covers the canvas (and what is drawn after it); the ring walks only those, is drawn last,
// goes with the pointer, and follows the game to the control it names next.
#include "tests/support/runtime_fixture.h"

namespace runtime_test {
namespace {

using T = core::InputEvent::Type;

// A screen of two buttons, and a full-canvas prompt over it (drawn, with a press catcher, as
// the game's prompts are) holding two buttons of its own. A bare full-canvas group is no modal.
constexpr const char* kScene = R"j({"objects": [
  {"name": "Target", "components": [{"class": "recorder"}]},
  {"name": "Screen", "rect": [0, 0, 1080, 1920], "fill": "#000000", "children": [
    {"name": "Group", "rect": [0, 0, 1080, 1920], "children": [
      {"name": "Play", "rect": [100, 100, 300, 100], "button": {"onClick": "recorder.pick(1)", "key": "enter"}}]},
    {"name": "Sound", "rect": [100, 300, 300, 100], "button": {"onClick": "recorder.pick(2)", "key": "m"}},
    {"name": "Label", "rect": [100, 300, 300, 100], "fill": "#ffffff"}]},
  {"name": "Prompt", "rect": [0, 0, 1080, 1920], "fill": "#00000080", "button": {}, "active": false, "children": [
    {"name": "No", "rect": [100, 1000, 300, 100], "button": {"onClick": "recorder.pick(3)", "key": "escape"}},
    {"name": "Yes", "rect": [500, 1000, 300, 100], "button": {"onClick": "recorder.pick(4)"}}]}
]})j";

class FocusTest : public RuntimeTest {
 protected:
  FocusTest() {
    writeScene(0, kScene);
    engine().loadSceneNow(0);
    frames(1);
  }
  int last() { return object("Target")->getComponent<recorder>()->lastArg; }
  void key(T type, const std::string& k = "") { engine().handleInput({type, 0, 0, k}); }
  void click(float x, float y) {
    engine().handleInput({T::pointerDown, x, y});
    engine().handleInput({T::pointerUp, x, y});
  }
  std::string focusName() {
    runtime::GameObject* f = engine().focused();
    return f ? f->name() : "none";
  }
  // The names the ring visits in n steps of `step`.
  std::vector<std::string> walk(T step, int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
      key(step);
      out.push_back(focusName());
    }
    return out;
  }
};

TEST_F(FocusTest, ACoveringPanelKeepsKeysFocusAndPointerInside) {
  EXPECT_EQ(walk(T::keyNext, 3), (std::vector<std::string>{"Play", "Sound", "Play"}));
  object("Prompt")->setActive(true);
  EXPECT_EQ(focusName(), "none") << "the ring on a button beneath the prompt is out of reach";
  key(T::keyActivate);  // the prompt has no "enter" button: Enter presses nothing beneath it
  EXPECT_EQ(last(), -1);
  key(T::shortcut, "m");
  EXPECT_EQ(last(), -1) << "a shortcut of a button beneath the prompt";
  click(150, 150);
  EXPECT_EQ(last(), -1) << "a click on a button beneath the prompt";
  // The ring walks the prompt's own two buttons both ways, never its press catcher.
  EXPECT_EQ(walk(T::keyNext, 3), (std::vector<std::string>{"No", "Yes", "No"}));
  EXPECT_EQ(walk(T::keyPrevious, 2), (std::vector<std::string>{"Yes", "No"}));
  key(T::keyActivate);
  EXPECT_EQ(last(), 3);
  key(T::keyBack);
  EXPECT_EQ(last(), 3);
  click(650, 1050);
  EXPECT_EQ(last(), 4);
  object("Prompt")->setActive(false);
  key(T::keyActivate);  // the ring went with the click: Enter takes the screen's "enter" button
  EXPECT_EQ(last(), 1);
}

TEST_F(FocusTest, TheRingIsDrawnLastAroundItsButton) {
  key(T::keyNext);
  key(T::keyNext);  // Sound, under a label drawn after it
  const core::DrawList list = engine().draw();
  ASSERT_GE(list.size(), 4u);
  const core::Rect r = object("Sound")->worldRect();
  // The four edges close the list, the first one above the button.
  for (std::size_t i = list.size() - 4; i < list.size(); ++i) EXPECT_EQ(list[i].kind, core::DrawItem::Kind::fill);
  EXPECT_EQ(list[list.size() - 4].rect.y, r.y - 8);
  EXPECT_EQ(list[list.size() - 4].rect.w, r.w + 16);
  click(2000, 2000);  // the pointer, anywhere: the ring goes
  EXPECT_EQ(engine().draw().size(), list.size() - 4);
}

TEST_F(FocusTest, MoveFocusFollowsOnlyARingInUse) {
  auto* sound = object("Sound");
  engine().moveFocus(sound);
  EXPECT_EQ(focusName(), "none") << "no ring: the game cannot bring one up";
  key(T::keyNext);
  engine().moveFocus(sound);
  EXPECT_EQ(focusName(), "Sound");
  // The button under the ring goes away: the ring is lost, yet the keys are still in use.
  sound->setActive(false);
  EXPECT_EQ(focusName(), "none");
  engine().moveFocus(object("Play"));
  EXPECT_EQ(focusName(), "Play");
  // Not to a hidden button, nor to one beneath a covering panel.
  engine().moveFocus(sound);
  EXPECT_EQ(focusName(), "Play");
  object("Prompt")->setActive(true);
  engine().moveFocus(object("Play"));
  EXPECT_EQ(focusName(), "none");
  engine().moveFocus(object("Yes"));
  EXPECT_EQ(focusName(), "Yes");
  // A pointer press puts the keys away: the game's next control gets no ring.
  click(2000, 2000);
  engine().moveFocus(object("No"));
  EXPECT_EQ(focusName(), "none");
}

}  // namespace
}  // namespace runtime_test
