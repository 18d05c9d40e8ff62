// The order of the engine's callbacks, activation, singletons and scene loads.
#include "runtime/scene_loader.h"
#include "tests/support/runtime_fixture.h"

namespace runtime_test {
namespace {

using ::testing::ElementsAre;

// Game code cannot reach the hooks only the runtime may call (this fails to compile otherwise).
template <class C>
concept CanAttach = requires(C& c, core::Object* o) { c.attach(o, std::string()); };
template <class C>
concept CanResumeSequences = requires(C& c) { c.resumeSequences(core::Micros{0}); };
static_assert(!CanAttach<core::Component> && !CanResumeSequences<core::Component>);

class singletonProbe : public core::Component {
 public:
  static singletonProbe* instance;
  bool registered = false;
  ~singletonProbe() override {
    if (instance == this) instance = nullptr;
  }
  void onCreate() override { registered = core::claimSingleton(this, instance); }
  static core::ClassInfo describe() { return core::describe<singletonProbe>("singletonProbe"); }
};
singletonProbe* singletonProbe::instance = nullptr;

class loader : public core::Component {
 public:
  int target = 1;
  void go() { core::scenes().loadScene(target); }
  static core::ClassInfo describe() {
    return core::describe<loader>("loader").field("target", &loader::target).op("go", &loader::go);
  }
};

class LifecycleTest : public RuntimeTest {
 protected:
  LifecycleTest() {
    core::components().add(singletonProbe::describe());
    core::components().add(loader::describe());
  }
};

TEST_F(LifecycleTest, EveryCreationOfALoadedSceneRunsBeforeAnyFirstFrame) {
  writeScene(0, R"j({"objects": [
    {"name": "A", "components": [{"class": "recorder"}]},
    {"name": "Hidden", "active": false, "components": [{"class": "recorder"}]},
    {"name": "B", "children": [{"name": "C", "components": [{"class": "recorder"}]}]}
  ]})j");
  engine().loadSceneNow(0);
  EXPECT_THAT(journal(), ElementsAre("create A", "create C"));
  frames(2);
  EXPECT_THAT(journal(), ElementsAre("create A", "create C", "start A", "start C", "update A", "update C"));

  // A component on an inactive object is created when the object is first activated, and gets
  // its first frame at the next frame.
  journal().clear();
  engine().find("A")->getComponent<recorder>();  // found while shown
  ASSERT_EQ(engine().find("Hidden"), nullptr);
  object("Hidden")->setActive(true);
  EXPECT_THAT(journal(), ElementsAre("create Hidden"));
  frames(1);
  EXPECT_THAT(journal(), ElementsAre("create Hidden", "start Hidden", "update Hidden"));
}

// A scene's first look (what a page shows while the game is made) is the file's objects as they
// stand, drawn as a loaded scene would draw before any frame: no component callback runs, nothing
// is traced, and the engine's own scene is left alone.
TEST_F(LifecycleTest, AFirstLookDrawsTheFileWithoutRunningAnyOfIt) {
  const std::string file = writeScene(0, R"j({"objects": [
    {"name": "Back", "rect": [0, 0, 1080, 1920], "fill": "#102030",
     "children": [{"name": "Title", "rect": [0, 100, 1080, 150], "text": {"text": "HELLO", "size": 90}}]},
    {"name": "Hidden", "active": false, "text": {"text": "NOT SHOWN", "size": 40}},
    {"name": "Worker", "components": [{"class": "recorder"}]}
  ]})j");
  testing_support::TraceRecorder trace;
  const core::DrawList look = runtime::Engine::firstLook(file);
  EXPECT_TRUE(journal().empty());
  EXPECT_TRUE(trace.events.empty());

  engine().loadSceneNow(0);
  frames(1);
  // The look is the scene's own first frame.
  const core::DrawList loaded = engine().draw();
  ASSERT_EQ(look.size(), loaded.size());
  for (std::size_t i = 0; i < look.size(); ++i) {
    EXPECT_EQ(look[i].kind, loaded[i].kind) << i;
    EXPECT_EQ(look[i].text, loaded[i].text) << i;
    EXPECT_EQ(look[i].sprite, loaded[i].sprite) << i;
    EXPECT_EQ(look[i].rect.y, loaded[i].rect.y) << i;
    EXPECT_EQ(look[i].color.r, loaded[i].color.r) << i;
  }
  ASSERT_EQ(look.size(), 2u);
  EXPECT_EQ(look[0].kind, core::DrawItem::Kind::fill);
  EXPECT_EQ(look[1].text, "HELLO");
  EXPECT_THROW(runtime::Engine::firstLook(writeScene(1, R"({"objects": 3})")), runtime::SceneError);
}

TEST_F(LifecycleTest, ShownMeansActiveWithEveryParent) {
  writeScene(0, R"j({"objects": [{"name": "Panel", "children": [{"name": "Label", "text": "hi"}]}]})j");
  engine().loadSceneNow(0);
  auto* panel = engine().find("Panel");
  auto* label = engine().find("Label");
  ASSERT_TRUE(panel && label);
  testing_support::TraceRecorder trace;
  panel->setActive(false);
  EXPECT_TRUE(label->activeSelf());
  EXPECT_FALSE(label->isShown());
  EXPECT_EQ(engine().find("Label"), nullptr);
  panel->setActive(false);  // no change, no event
  panel->setActive(true);
  EXPECT_TRUE(label->isShown());
  EXPECT_EQ(trace.of("active"), (std::vector<std::string>{"Panel 0", "Panel 1"}));
}

TEST_F(LifecycleTest, APersistentSingletonKeepsTheFirstAndSurvivesSceneLoads) {
  const char* scene = R"j({"objects": [
    {"name": "Keeper", "components": [{"class": "singletonProbe"}]},
    {"name": "Go", "button": {"onClick": "loader.go()"}, "components": [{"class": "loader", "target": 1}]}
  ]})j";
  writeScene(0, scene);
  writeScene(1, scene);
  engine().loadSceneNow(0);
  singletonProbe* first = singletonProbe::instance;
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->registered);

  testing_support::TraceRecorder trace;
  ASSERT_TRUE(engine().press(*engine().findShownButton("Go")));
  EXPECT_EQ(trace.of("scene"), std::vector<std::string>{"1"});
  EXPECT_EQ(singletonProbe::instance, first);
  // The newcomer of scene 1 removed its own object: one Keeper remains, the first.
  int keepers = 0;
  for (auto& r : engine().persistentRoots()) keepers += r->name() == "Keeper";
  for (auto& r : engine().sceneRoots()) keepers += r->name() == "Keeper";
  EXPECT_EQ(keepers, 1);
  EXPECT_EQ(engine().find("Keeper")->getComponent<singletonProbe>(), first);
}

TEST_F(LifecycleTest, ASceneLoadRequestedInAFrameIsAppliedBetweenFrames) {
  writeScene(0, R"j({"objects": [{"name": "L", "components": [{"class": "loader", "target": 1}, {"class": "recorder"}]}]})j");
  writeScene(1, R"j({"objects": [{"name": "M", "components": [{"class": "recorder"}]}]})j");
  engine().loadSceneNow(0);
  frames(1);
  journal().clear();
  core::scenes().loadScene(1);
  EXPECT_EQ(engine().currentScene(), 0);  // not in the middle of anything
  frames(1);
  EXPECT_EQ(engine().currentScene(), 1);
  // The old scene's components saw their frame; the new one was created, not yet started.
  EXPECT_THAT(journal(), ElementsAre("create M"));
}

TEST_F(LifecycleTest, WorkPostedFromAnotherThreadRunsAtTheNextFrame) {
  writeScene(0, R"j({"objects": []})j");
  engine().loadSceneNow(0);
  int ran = 0;
  std::thread([&] { queue_.post([&] { ++ran; }); }).join();
  EXPECT_EQ(ran, 0);
  frames(1);
  EXPECT_EQ(ran, 1);
}

TEST_F(LifecycleTest, ButtonsPressTheirBindingAndOnlyWhileShown) {
  writeScene(0, R"j({"objects": [
    {"name": "Target", "components": [{"class": "recorder"}]},
    {"name": "Answer2", "rect": [0, 0, 100, 100], "button": {"onClick": "recorder.pick(2)"}},
    {"name": "Panel", "active": false, "children": [
      {"name": "Poke", "rect": [0, 0, 100, 100], "button": {"onClick": "recorder.poke()"}}]}
  ]})j");
  engine().loadSceneNow(0);
  auto* rec = engine().find("Target")->getComponent<recorder>();
  testing_support::TraceRecorder trace;
  ASSERT_NE(engine().findBoundButton("pick", 2), nullptr);
  EXPECT_EQ(engine().findBoundButton("pick", 3), nullptr);
  EXPECT_EQ(engine().findShownButton("Poke"), nullptr);  // its panel is hidden
  engine().press(*engine().findBoundButton("pick", std::nullopt));
  EXPECT_EQ(rec->lastArg, 2);

  // The pointer: a press and a release over the same button.
  engine().handleInput({core::InputEvent::Type::pointerDown, 50, 50});
  engine().handleInput({core::InputEvent::Type::pointerUp, 60, 60});
  // A release elsewhere presses nothing.
  engine().handleInput({core::InputEvent::Type::pointerDown, 50, 50});
  engine().handleInput({core::InputEvent::Type::pointerUp, 500, 500});
  EXPECT_EQ(trace.of("tap"), (std::vector<std::string>{"Answer2", "Answer2"}));
}

TEST_F(LifecycleTest, DumpListsEveryObjectWithItsStateOnOneLine) {
  writeScene(3, R"j({"objects": [{"name": "Photo", "image": "17", "children": [{"name": "Caption", "text": "Ada"}]}]})j");
  engine().loadSceneNow(3);
  engine().find("Caption")->text()->setText("Bo \"B\"");
  const std::string dump = engine().dumpJson();
  EXPECT_EQ(dump.find('\n'), std::string::npos);
  auto doc = nlohmann::json::parse(dump);
  EXPECT_EQ(doc["scene"], 3);
  EXPECT_EQ(doc["objects"][0]["sprite"], "17");
  EXPECT_EQ(doc["objects"][1]["text"], "Bo \"B\"");
  EXPECT_EQ(doc["objects"][1]["shown"], true);
}

}  // namespace
}  // namespace runtime_test
