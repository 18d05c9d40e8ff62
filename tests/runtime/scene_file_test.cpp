// Scene files: every field and binding is checked at load, and a fault names file, object and
// field in one message.
#include "testing/runtime_fixture.h"
#include "runtime/scene_loader.h"

namespace runtime_test {
namespace {

struct BadScene {
  const char* what;
  const char* json;
  const char* object;   // expected in the message
  const char* field;    // expected in the message
  const char* problem;  // expected in the message
};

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
    {"two objects with one name", R"j({"objects": [{"name": "A"}, {"name": "A"}]})j", "'A'", "'name'", "same name"},
    {"bad colour", R"j({"objects": [{"name": "A", "fill": "green"}]})j", "'A'", "'fill'", "colour"},
    {"missing image", R"j({"objects": [{"name": "A", "image": "missing-bg"}]})j", "'A'", "'image'", "no sprite"},
};

class SceneFileTest : public RuntimeTest, public ::testing::WithParamInterface<BadScene> {};

TEST_P(SceneFileTest, AFaultStopsTheLoadWithOneMessageNamingFileObjectAndField) {
  const BadScene& bad = GetParam();
  const std::string file = writeScene(0, bad.json);
  try {
    runtime::buildScene(file, engine());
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

INSTANTIATE_TEST_SUITE_P(Faults, SceneFileTest, ::testing::ValuesIn(kBadScenes));

TEST_F(RuntimeTest, AFailedLoadLeavesTheCurrentSceneAsItWas) {
  writeScene(0, R"j({"objects": [{"name": "Keep", "text": "still here"}]})j");
  writeScene(1, "{ not json");
  engine().loadSceneNow(0);
  EXPECT_THROW(engine().loadSceneNow(1), runtime::SceneError);
  EXPECT_EQ(engine().currentScene(), 0);
  ASSERT_NE(engine().find("Keep"), nullptr);
}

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
  EXPECT_EQ(&r->buttons[1]->owner(), engine().find("D"));
  EXPECT_EQ(r->looks[1].name, "w");
  EXPECT_FLOAT_EQ(r->speed, 2.5f);
  EXPECT_EQ(r->count, 7);
  EXPECT_EQ(r->sound, Sound::coin);
  // The driver reads fields by name, references by their object's name.
  const core::ClassInfo* info = core::components().find("recorder");
  EXPECT_EQ(info->field("label")->get(*r), "B");
  EXPECT_EQ(info->field("buttons")->get(*r), "[C,D]");
  EXPECT_EQ(info->field("presses")->get(*r), "0");
}

}  // namespace
}  // namespace runtime_test
