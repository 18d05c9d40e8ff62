// Scene files: every field and binding is checked at load, and a fault names file, object and
// field in one message.
#include "tests/support/runtime_fixture.h"
#include "runtime/scene_loader.h"
#include "tests/support/case_name.h"

namespace runtime_test {
namespace {

// One row of the fault table. `json` is written out as a scene and must be refused, and the last
// three strings are searched for as substrings of the single message, so a row may quote just the
// telling part, such as "out of range". `what` names the test case and shows up in its failure
// output.
struct BadScene {
  const char* what;
  const char* json;
  const char* object;   // expected in the message
  const char* field;    // expected in the message
  const char* problem;  // expected in the message
};

// The quotes inside the expected strings matter: 'A' with its quotes cannot match a longer name. A
// component's field is expected as class and field ('recorder.count'), an object's own field bare
// ('rect') or dotted when it is nested ('text.size'). Where a reference is at fault, the object
// expected is the one holding the reference, not the one it names. Keep `what` distinct in each
// new row, since the case names are made from it and GoogleTest refuses duplicates.
const BadScene kBadScenes[] = {
    {"reference to an unknown object",
     R"j({"objects": [{"name": "A", "components": [{"class": "recorder", "other": "Nobody"}]}]})j", "'A'",
     "'recorder.other'", "no object named 'Nobody'"},
    {"unknown component field",
     R"j({"objects": [{"name": "A", "components": [{"class": "recorder", "colour": 3}]}]})j", "'A'",
     "'recorder.colour'", "unknown field"},
    {"wrong type", R"j({"objects": [{"name": "A", "components": [{"class": "recorder", "count": "ten"}]}]})j", "'A'",
     "'recorder.count'", "expected an integer"},
    {"float where an integer goes",
     R"j({"objects": [{"name": "A", "components": [{"class": "recorder", "count": 1.5}]}]})j", "'A'",
     "'recorder.count'", "expected an integer"},
    {"a text reference to an object without text",
     R"j({"objects": [{"name": "A", "components": [{"class": "recorder", "label": "B"}]}, {"name": "B"}]})j", "'A'",
     "'recorder.label'", "has no text"},
    {"a list entry that is not a button",
     R"j({"objects": [{"name": "A", "components": [{"class": "recorder", "buttons": ["B", "C"]}]},
                     {"name": "B", "button": {}}, {"name": "C"}]})j",
     "'A'", "'recorder.buttons'", "'C' has no button"},
    {"missing sprite", R"j({"objects": [{"name": "A", "components": [{"class": "recorder", "looks": ["ok", "missing1"]}]}]})j",
     "'A'", "'recorder.looks'", "no sprite named 'missing1'"},
    {"unknown sound", R"j({"objects": [{"name": "A", "components": [{"class": "recorder", "sound": "boom"}]}]})j", "'A'",
     "'recorder.sound'", "sound name"},
    {"state set by a scene", R"j({"objects": [{"name": "A", "components": [{"class": "recorder", "presses": 3}]}]})j",
     "'A'", "'recorder.presses'", "cannot be set"},
    {"unknown component class", R"j({"objects": [{"name": "A", "components": [{"class": "wizard"}]}]})j", "'A'",
     "'components'", "no component class 'wizard'"},
    {"unknown operation",
     R"j({"objects": [{"name": "A", "components": [{"class": "recorder"}], "button": {"onClick": "recorder.dance()"}}]})j",
     "'A'", "'button.onClick'", "no operation 'dance'"},
    {"argument of the wrong kind",
     R"j({"objects": [{"name": "A", "components": [{"class": "recorder"}], "button": {"onClick": "recorder.pick(two)"}}]})j",
     "'A'", "'button.onClick'", "integer argument"},
    {"binding to a class absent from the scene",
     R"j({"objects": [{"name": "A", "button": {"onClick": "recorder.poke()"}}]})j", "'A'", "'button.onClick'",
     "no 'recorder' component"},
    {"unknown object field", R"j({"objects": [{"name": "A", "colour": "#fff"}]})j", "'A'", "'colour'", "unknown field"},
    {"a reference to a name two objects share",
     R"j({"objects": [{"name": "A", "components": [{"class": "recorder", "other": "Twin"}]},
                     {"name": "Twin"}, {"name": "Panel", "children": [{"name": "Twin"}]}]})j",
     "'A'", "'recorder.other'", "2 objects are named 'Twin'"},
    {"a list entry naming a shared name",
     R"j({"objects": [{"name": "A", "components": [{"class": "recorder", "buttons": ["B", "B"]}]},
                     {"name": "B", "button": {}}, {"name": "B", "button": {}}]})j",
     "'A'", "'recorder.buttons'", "2 objects are named 'B'"},
    {"a rect beyond the canvas's range", R"j({"objects": [{"name": "A", "rect": [1e30, 0, 10, 10]}]})j", "'A'", "'rect'",
     "x 1e+30 is out of range"},
    {"a negative size", R"j({"objects": [{"name": "A", "rect": [0, 0, 10, -1]}]})j", "'A'", "'rect'",
     "height -1 is out of range"},
    {"a rect entry that is no number", R"j({"objects": [{"name": "A", "rect": [0, "top", 10, 10]}]})j", "'A'", "'rect'",
     "expected a number for y"},
    {"a huge text", R"j({"objects": [{"name": "A", "text": {"text": "hi", "size": 1e9}}]})j", "'A'", "'text.size'",
     "out of range (1 to 1000)"},
    {"a text of no size", R"j({"objects": [{"name": "A", "text": {"text": "hi", "size": 0}}]})j", "'A'", "'text.size'",
     "out of range"},
    {"bad colour", R"j({"objects": [{"name": "A", "fill": "green"}]})j", "'A'", "'fill'", "colour"},
    {"missing image", R"j({"objects": [{"name": "A", "image": "missing-bg"}]})j", "'A'", "'image'", "no sprite"},
};

// RuntimeTest is already a test fixture, used directly by TEST_F further down, so only the
// parameter interface is mixed in here to give TEST_P its rows.
class SceneFileTest : public RuntimeTest, public ::testing::WithParamInterface<BadScene> {};

TEST_P(SceneFileTest, AFaultStopsTheLoadWithOneMessageNamingFileObjectAndField) {
  const BadScene& bad = GetParam();
  const std::string file = writeScene(0, bad.json);
  try {
    // Building goes straight through the loader, with the path writeScene returned, because that
    // same path must appear in the message.
    runtime::buildScene(file, engine());
    // Reached only when the build returned normally. An exception of another type is not caught
    // below and fails the case through GoogleTest.
    FAIL() << bad.what << ": loaded";
  } catch (const runtime::SceneError& e) {
    const std::string msg = e.what();
    EXPECT_NE(msg.find(file), std::string::npos) << msg;
    EXPECT_NE(msg.find(bad.object), std::string::npos) << msg;
    EXPECT_NE(msg.find(bad.field), std::string::npos) << msg;
    EXPECT_NE(msg.find(bad.problem), std::string::npos) << msg;
    EXPECT_EQ(msg.find('\n'), std::string::npos) << msg;
  }
}

// GoogleTest accepts only letters, digits and underscores in a case name, so the description with
// its spaces goes through caseName first.
INSTANTIATE_TEST_SUITE_P(Faults, SceneFileTest, ::testing::ValuesIn(kBadScenes),
                         [](const auto& info) { return testing_support::caseName(info.param.what); });

// Scene 1 fails at parsing. The throw must leave both the scene number and the objects of scene 0
// in place, so the current scene may be given up only once the new file has been accepted.
TEST_F(RuntimeTest, AFailedLoadLeavesTheCurrentSceneAsItWas) {
  writeScene(0, R"j({"objects": [{"name": "Keep", "text": "still here"}]})j");
  writeScene(1, "{ not json");
  engine().loadSceneNow(0);
  EXPECT_THROW(engine().loadSceneNow(1), runtime::SceneError);
  EXPECT_EQ(engine().currentScene(), 0);
  ASSERT_NE(engine().find("Keep"), nullptr);
}

// A stands first in the file and refers to B, C and D, which come later, so references can be
// resolved only when the whole tree is known. The name "B" serves two fields: `other` takes the
// object itself, `label` takes that object's text.
TEST_F(RuntimeTest, FieldsOfEveryKindAreSetFromTheScene) {
  writeScene(0, R"j({"objects": [
    {"name": "A", "components": [{"class": "recorder", "other": "B", "label": "B", "buttons": ["C", "D"],
                                  "looks": ["n", "w"], "speed": 2.5, "count": 7, "sound": "coin"}]},
    {"name": "B", "text": "b"}, {"name": "C", "button": {}}, {"name": "D", "button": {}}
  ]})j");
  engine().loadSceneNow(0);
  auto* r = engine().find("A")->getComponent<recorder>();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->other->name(), "B");
  EXPECT_EQ(r->label->text(), "b");
  ASSERT_EQ(r->buttons.size(), 2u);
  // Entries keep the order of the file's list, so index 1 is D. The comparison is by address: the
  // button must belong to the very object in the scene.
  EXPECT_EQ(&r->buttons[1]->owner(), engine().find("D"));
  EXPECT_EQ(r->looks[1].name, "w");
  EXPECT_FLOAT_EQ(r->speed, 2.5f);
  EXPECT_EQ(r->count, 7);
  EXPECT_EQ(r->sound, Sound::coin);
  // The driver reads fields by name, references by their object's name.
  const core::ClassInfo* info = core::components().find("recorder");
  // This gives "B", the name of the object that owns the text, not the text "b" it displays.
  EXPECT_EQ(info->field("label")->get(*r), "B");
  EXPECT_EQ(info->field("buttons")->get(*r), "[C,D]");
  // A scene may not set `presses` (see the fault table), yet it can be read by name like the other
  // fields.
  EXPECT_EQ(info->field("presses")->get(*r), "0");
}

}  // namespace
}  // namespace runtime_test

namespace runtime_test {
namespace {

// `levels` objects, each the only child of the one before: L1 { L2 { ... } }.
std::string nestedObjects(int levels) {
  // For 2 levels the result is {"objects": [{"name": "L1", "children": [{"name": "L2", "children":
  // []}]}]}. Each level opens two brackets inside the outer two, so n levels nest 2n + 2 deep.
  std::string s = R"({"objects": [)";
  for (int i = 1; i <= levels; ++i) s += R"({"name": "L)" + std::to_string(i) + R"(", "children": [)";
  for (int i = 1; i <= levels; ++i) s += "]}";
  return s + "]}";
}

class DeepSceneTest : public RuntimeTest {
 protected:
  // Returns the fault's message, or "loaded" when the build succeeds, so a test can compare either
  // outcome as text. The file name is checked here for each refused load.
  std::string loadError(const std::string& json) {
    const std::string file = writeScene(0, json);
    try {
      runtime::buildScene(file, engine());
    } catch (const runtime::SceneError& e) {
      const std::string msg = e.what();
      EXPECT_NE(msg.find(file), std::string::npos) << msg;
      return msg;
    }
    return "loaded";
  }
};

TEST_F(DeepSceneTest, ObjectsNestAtMostSixtyFourLevels) {
  EXPECT_EQ(loadError(nestedObjects(64)), "loaded");
  // 65 objects nest 132 brackets deep, still under the limit of 160 for the raw file, so it is the
  // object limit that answers. The message names L64, the deepest object allowed, because its
  // `children` field is what goes too far.
  const std::string msg = loadError(nestedObjects(65));
  EXPECT_NE(msg.find("object 'L64', field 'children': objects nest deeper than 64 levels"), std::string::npos) << msg;
}

TEST_F(DeepSceneTest, AFileNestedThousandsDeepIsRefusedBeforeItIsParsed) {
  // Once these overflowed the stack: the tree walk recursed per object, and copying a parsed
  // value recurses per level.
  const std::string arrays(100'000, '[');
  // Both inputs are well-formed JSON, so depth is their only fault: one nests objects to 44,002
  // brackets, the other puts 100,000 plain lists into a single field, where the limit on objects
  // would not count them.
  for (const std::string& json : {nestedObjects(22'000),
                                  R"({"objects": [{"name": "A", "image": )" + arrays + std::string(100'000, ']') + "}]}"}) {
    const std::string msg = loadError(json);
    // The message is cut to 300 characters so that a failure could not flood the output with the
    // huge input.
    EXPECT_NE(msg.find("nests lists and objects deeper than 160 levels"), std::string::npos) << msg.substr(0, 300);
  }
}

TEST_F(DeepSceneTest, BracketsInsideTextsDoNotCountAsNesting) {
  const std::string brackets(500, '[');
  // The text begins with an escaped quote. A depth count that took it for the end of the string
  // would see 500 open brackets, well over 160, and refuse a valid file.
  EXPECT_EQ(loadError(R"({"objects": [{"name": "A", "text": "\")" + brackets + R"(\"{"}]})"), "loaded");
}

TEST_F(DeepSceneTest, ANumberNoDoubleHoldsIsAFaultOfTheFile) {
  // 1e400 is beyond the largest double, about 1.8e308, so the file is refused as JSON. The 1e30 in
  // the fault table does fit a double and gets as far as the range check, which can name object
  // and field.
  const std::string msg = loadError(R"({"objects": [{"name": "A", "rect": [0, 0, 1e400, 10]}]})");
  EXPECT_NE(msg.find("not valid JSON"), std::string::npos) << msg;
}

// Several objects may share a name: references in the file must be unambiguous (see the faults
// above); finding at run time takes the first shown object in tree order, scene objects before
// the kept-alive ones.
TEST_F(RuntimeTest, ASharedNameFindsTheFirstShownObjectInTreeOrder) {
  writeScene(0, R"j({"objects": [
    {"name": "Keeper", "children": [{"name": "TextWin", "text": "kept"}]},
    {"name": "TextWin", "text": "scene"},
    {"name": "PanelWinner", "active": false, "children": [{"name": "TextWin", "text": "panel"}]}
  ]})j");
  engine().loadSceneNow(0);
  // Keeper is first in the file, so its "kept" would be found first if it still counted among the
  // scene's objects. Keeping it alive moves it behind them.
  object("Keeper")->keepAlive();
  // Reads the text of whichever object the name finds now, or "none" when no shown object has it.
  auto findText = [&] {
    core::Object* o = engine().find("TextWin");
    return o ? o->text()->text() : std::string("none");
  };
  EXPECT_EQ(findText(), "scene");
  // The panel is fetched with object() because find() skips hidden objects.
  object("PanelWinner")->setActive(true);
  EXPECT_EQ(findText(), "scene");  // still first in tree order
  // This hides the scene's own TextWin, the one found just before, and leaves the panel's as the
  // first one shown.
  engine().find("TextWin")->setActive(false);
  EXPECT_EQ(findText(), "panel");
  object("PanelWinner")->setActive(false);
  EXPECT_EQ(findText(), "kept");  // the kept-alive object comes after every scene object
}

}  // namespace
}  // namespace runtime_test
