#pragma once
// The runtime: the current scene and the kept-alive objects, the frame loop's callbacks in a
// fixed order, button presses (their routing: engine_input.cpp), and the draw list of what is shown.
//
// A frame reads the clock once and runs, in order: posted main-thread work; the fixed steps due
// since the frame before (the rule in core/clock.h); first frames of components that have none
// yet; every-frame callbacks; timed sequences whose waits have passed (hidden objects' too);
// then, between frames, destroyed objects are removed and a requested scene load is applied.
//
// Tree order: the scene's objects, each before its children, then the kept-alive objects the
// same way. Callbacks, find() and the draw list all follow it.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/draw.h"
#include "core/input.h"
#include "core/physics.h"
#include "core/scenes.h"
#include "runtime/game_object.h"

namespace runtime {

class Engine final : public core::Scenes {
 public:

  // Scene files by build index.
  explicit Engine(std::map<int, std::string> sceneFiles);
  ~Engine() override;

  // The physics world that the scenes' bodies live in; without one, bodies are read and checked
  // but nothing moves. Set it before the first scene loads; it must outlive the engine.
  void setPhysics(core::Physics* physics) { physics_ = physics; }
  core::Physics* physics() const { return physics_; }

  void loadScene(int index) override;
  int currentScene() const override { return current_; }
  // The first shown object of that name in tree order (names may be shared).
  core::Object* find(std::string_view name) override;
  core::Object* findAny(std::string_view name) override;
  void moveFocus(core::Object* button) override;
  // The button the focus ring is on, while it is one the keys can reach; else null.
  GameObject* focused();

  // Checks every scene file (throws SceneError naming file, object and field).
  void validateScenes();
  // How a scene file looks as it stands, before anything of the game runs: its objects built
  // into a scratch engine (no callback runs, nothing is traced) and drawn. Its pictures and clips
  // are looked up through core::resources(), as any scene's. Throws SceneError.
  static core::DrawList firstLook(const std::string& sceneFile);
  // Loads a scene at once, outside any frame.
  void loadSceneNow(int index);
  // One frame at the clock's current time.
  void frame();
  // Removes destroyed objects and applies a requested scene load.
  void flush();
  // When the next frame has work of its own: at once while posted work, first frames, removals
  // or a scene load are pending; else the earliest due step of a timed sequence, or the next
  // fixed step while a shown component uses fixed steps (or every frame). nullopt when only
  // input can change anything: a window then sleeps until input arrives.
  std::optional<core::Micros> nextWake() const;

  // Input.
  void handleInput(const core::InputEvent& e);
  // Presses the button of a shown object; false when there is none. Applies deferred work.
  bool press(GameObject& object);
  // Presses the topmost shown button whose keyboard shortcut is `key`; false when none has it.
  bool pressShortcut(const std::string& key);
  GameObject* findShownButton(std::string_view name);
  // The topmost shown button bound to `op` (and to `arg` when given).
  GameObject* findBoundButton(std::string_view op, std::optional<long long> arg);

  core::DrawList draw();
  // The live component of a class (the first in tree order), for the driver's field reads.
  core::Component* liveComponent(std::string_view className);
  std::string dumpJson();

  // Called by objects.
  void activeChanged(GameObject& object, bool nowActive);
  void markDestroyed(GameObject& object);
  void makePersistent(GameObject& object);
  void traceTextChange(GameObject& o, const std::string& text);
  void traceSpriteChange(GameObject& o, const std::string& sprite);
  // Takes the object's body out of the world, keeping where it was.
  void removeBody(GameObject& object);

  const std::vector<std::unique_ptr<GameObject>>& sceneRoots() const { return scene_; }
  const std::vector<std::unique_ptr<GameObject>>& persistentRoots() const { return persistent_; }
  const std::map<int, std::string>& sceneFiles() const { return files_; }

 private:
  template <class F>
  void forEachObject(F&& f);
  std::vector<GameObject*> allObjects();
  // Every object in tree order, as of the last change of the trees' shape (walked again only
  // then); the frame's and the fixed step's own walks, never used by anything a callback can
  // reach again.
  struct Walk {
    std::vector<GameObject*> objects;
    std::uint64_t shape = 0;
    bool made = false;
  };
  std::vector<GameObject*>& walk(Walk& w);
  std::uint64_t shape() const { return GameObject::shapeChanges() + rootChanges_; }
  void createShown(GameObject& root);
  void startAudio(GameObject& root);
  void runFixedSteps(core::Micros now);
  void syncBodies(GameObject& root);
  void stepPhysics(const std::vector<GameObject*>& objects);
  GameObject* hitTest(float x, float y);
  std::vector<GameObject*> shownButtons();
  // The shown buttons that input can reach: those of the topmost shown panel that covers the
  // whole canvas (a modal), and whatever is drawn after it. Nothing beneath a modal takes a
  // press, a key or the focus.
  std::vector<GameObject*> reachableButtons();
  void setFocus(GameObject* button);

  std::map<int, std::string> files_;
  std::vector<std::unique_ptr<GameObject>> scene_;
  std::vector<std::unique_ptr<GameObject>> persistent_;
  Walk frameWalk_, fixedWalk_;
  std::uint64_t rootChanges_ = 0;  // scene_ or persistent_ changed
  std::optional<int> pendingScene_;
  bool pendingDestroy_ = false;
  int current_ = -1;
  core::Physics* physics_ = nullptr;
  std::optional<core::Micros> nextFixed_;  // the grid time of the next fixed step, from the first frame
  GameObject* pressed_ = nullptr;
  GameObject* focused_ = nullptr;
  // The ring was on a button that went away (hidden or destroyed) since the last key: the
  // keys are still in use, so moveFocus may put it back.
  bool ringLost_ = false;
};

}  // namespace runtime
