#include "runtime/engine.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/platform.h"
#include "core/trace.h"
#include "runtime/scene_loader.h"

namespace runtime {
namespace {

using core::kFixedStep;
using core::kMaxCatchUpSteps;
constexpr float kFixedStepSeconds = static_cast<float>(kFixedStep) / 1e6f;

void collect(GameObject& o, std::vector<GameObject*>& out) {
  out.push_back(&o);
  for (auto& c : o.children()) collect(*c, out);
}

void removeDestroyed(std::vector<std::unique_ptr<GameObject>>& list) {
  std::erase_if(list, [](const std::unique_ptr<GameObject>& o) { return o->destroyed(); });
}

void removeDestroyedTree(GameObject& o) {
  std::vector<GameObject*> doomed;
  for (auto& c : o.children())
    if (c->destroyed()) doomed.push_back(c.get());
  for (GameObject* d : doomed) o.detachChild(d);
  for (auto& c : o.children()) removeDestroyedTree(*c);
}

// While a frame runs, the platform's clock reads the frame's time: a sequence started in the frame
// counts its waits from it, however long the frame's work takes on a real clock.
class HeldClock final : public core::Clock {
 public:
  explicit HeldClock(core::Micros t) : saved_(core::platform().clock), t_(t) { core::platform().clock = this; }
  ~HeldClock() override { core::platform().clock = saved_; }
  HeldClock(const HeldClock&) = delete;
  HeldClock& operator=(const HeldClock&) = delete;
  core::Micros now() const override { return t_; }

 private:
  core::Clock* saved_;
  core::Micros t_;
};

core::Color scaled(core::Color c, float k) {
  return {static_cast<std::uint8_t>(c.r * k), static_cast<std::uint8_t>(c.g * k), static_cast<std::uint8_t>(c.b * k), c.a};
}

}  // namespace

Engine::Engine(std::map<int, std::string> sceneFiles) : files_(std::move(sceneFiles)) {}

Engine::~Engine() {
  // Scene objects go first, then the kept-alive singletons, so nothing outlives what it uses.
  scene_.clear();
  persistent_.clear();
}

void Engine::loadScene(int index) { pendingScene_ = index; }

core::DrawList Engine::firstLook(const std::string& sceneFile) {
  Engine scratch({});
  scratch.scene_ = buildScene(sceneFile, scratch);
  return scratch.draw();
}

void Engine::validateScenes() {
  // Built into a scratch engine, so no callback runs and nothing is traced.
  Engine scratch(files_);
  for (auto& [index, file] : files_) {
    (void)index;
    auto roots = buildScene(file, scratch);
  }
}

void Engine::loadSceneNow(int index) {
  auto it = files_.find(index);
  if (it == files_.end()) throw SceneError("scene: no scene file for index " + std::to_string(index));
  auto roots = buildScene(it->second, *this);  // throws before the current scene is touched
  pressed_ = focused_ = nullptr;
  ringLost_ = false;
  pendingScene_.reset();
  scene_.clear();
  scene_ = std::move(roots);
  ++rootChanges_;
  current_ = index;
  core::trace("scene", std::to_string(index));
  std::vector<GameObject*> created;
  for (auto& r : scene_) created.push_back(r.get());
  // Bodies first, so that what creation handlers read or set of positions is the bodies'.
  for (GameObject* r : created) syncBodies(*r);
  // Every component of the new scene is created before any of them sees a first frame.
  for (GameObject* r : created) createShown(*r);
  for (GameObject* r : created) startAudio(*r);
}

std::vector<GameObject*>& Engine::walk(Walk& w) {
  // Most frames change no tree: the game screen walks the same hundred objects 50 times a
  // second for the fixed step and once a frame, which was most of a headless run's time.
  if (w.made && w.shape == shape()) return w.objects;
  w.objects.clear();  // keeps its capacity: a frame allocates nothing for its walk
  for (auto& r : scene_) collect(*r, w.objects);
  for (auto& r : persistent_) collect(*r, w.objects);
  w.shape = shape();
  w.made = true;
  return w.objects;
}

std::vector<GameObject*> Engine::allObjects() {
  std::vector<GameObject*> out;
  for (auto& r : scene_) collect(*r, out);
  for (auto& r : persistent_) collect(*r, out);
  return out;
}

void Engine::createShown(GameObject& root) {
  std::vector<GameObject*> objs;
  collect(root, objs);
  for (GameObject* o : objs) {
    if (!o->isShown()) continue;
    for (std::size_t i = 0; i < o->components().size(); ++i) {
      auto& slot = o->components()[i];
      if (slot.created || o->destroyed()) continue;
      slot.created = true;
      slot.component->onCreate();
    }
  }
}

void Engine::startAudio(GameObject& root) {
  std::vector<GameObject*> objs;
  collect(root, objs);
  for (GameObject* o : objs) {
    auto* a = o->audioWidget();
    if (a && a->playOnAwake && a->clip && o->isShown()) core::audio().playMusic(a->clip, a->loop, a->volume);
  }
}

void Engine::syncBodies(GameObject& root) {
  if (!physics_) return;
  std::vector<GameObject*> objs;
  collect(root, objs);
  for (GameObject* o : objs) {
    const bool wanted = o->bodyDesc && o->isShown();
    if (wanted && !o->body) o->body = physics_->addBody(*o->bodyDesc, o->position(), o);
    if (!wanted && o->body) removeBody(*o);
  }
}

void Engine::removeBody(GameObject& o) {
  if (!o.body || !physics_) return;
  o.position_ = physics_->position(o.body);
  o.positionSet_ = true;
  physics_->removeBody(o.body);
  o.body = 0;
}

void Engine::activeChanged(GameObject& object, bool nowActive) {
  core::trace("active", object.name() + (nowActive ? " 1" : " 0"));
  syncBodies(object);
  if (nowActive && object.isShown()) {
    createShown(object);
    startAudio(object);
  }
  if (!nowActive && focused_ && !focused_->isShown()) {
    focused_ = nullptr;
    ringLost_ = true;
  }
}

void Engine::markDestroyed(GameObject& object) {
  std::vector<GameObject*> objs;
  collect(object, objs);
  for (GameObject* o : objs) {
    o->destroyed_ = true;
    removeBody(*o);  // nothing touches a destroyed object any more
    if (o == pressed_) pressed_ = nullptr;
    if (o == focused_) {
      focused_ = nullptr;
      ringLost_ = true;
    }
  }
  pendingDestroy_ = true;
}

void Engine::makePersistent(GameObject& object) {
  if (object.persistent) return;
  object.persistent = true;
  std::unique_ptr<GameObject> owned;
  if (GameObject* p = object.parentObject()) {
    owned = p->detachChild(&object);
  } else {
    for (auto it = scene_.begin(); it != scene_.end(); ++it) {
      if (it->get() == &object) {
        owned = std::move(*it);
        scene_.erase(it);
        break;
      }
    }
  }
  if (owned) persistent_.push_back(std::move(owned));
  ++rootChanges_;
}

void Engine::flush() {
  for (int round = 0; round < 4; ++round) {
    if (pendingDestroy_) {
      pendingDestroy_ = false;
      for (auto* list : {&scene_, &persistent_}) {
        removeDestroyed(*list);
        for (auto& r : *list) removeDestroyedTree(*r);
      }
      ++rootChanges_;
    }
    if (!pendingScene_) break;
    int next = *pendingScene_;
    pendingScene_.reset();
    loadSceneNow(next);
  }
}

void Engine::runFixedSteps(core::Micros now) {
  // Steps lie on the grid k * kFixedStep; those before the first frame never happened.
  if (!nextFixed_) nextFixed_ = (now / kFixedStep + 1) * kFixedStep;
  for (int steps = 0; *nextFixed_ <= now && steps < kMaxCatchUpSteps; ++steps) {
    *nextFixed_ += kFixedStep;
    std::vector<GameObject*>& objs = walk(fixedWalk_);
    for (GameObject* o : objs) {
      if (!o->isShown()) continue;
      for (std::size_t i = 0; i < o->components().size(); ++i)
        if (o->components()[i].started) o->components()[i].component->onFixedUpdate();
    }
    stepPhysics(objs);
  }
  // Too far behind (a stall): the steps beyond the catch-up are dropped, the grid kept.
  if (*nextFixed_ <= now) *nextFixed_ += ((now - *nextFixed_) / kFixedStep + 1) * kFixedStep;
}

// After the fixed callbacks (which may move kinematic bodies): one world step, the drawn rects of
// the bodies that moved, then the contacts begun, to the components of both objects.
void Engine::stepPhysics(const std::vector<GameObject*>& objs) {
  if (!physics_) return;
  // Bodies exist only on shown objects: a scene without any (the game screen) steps no world.
  if (std::none_of(objs.begin(), objs.end(), [](const GameObject* o) { return o->body; })) return;
  const std::vector<core::ContactBegin> begun = physics_->step(kFixedStepSeconds);
  for (GameObject* o : objs)
    if (o->body && physics_->awake(o->body)) o->followBody(physics_->position(o->body));
  auto tell = [](core::Object* self, core::Object* other) {
    auto* o = static_cast<GameObject*>(self);
    for (std::size_t i = 0; i < o->components().size(); ++i) {
      if (!o->isShown()) return;  // an earlier handler may have hidden or destroyed it
      if (o->components()[i].started) o->components()[i].component->onContact(*other);
    }
  };
  for (const core::ContactBegin& c : begun) {
    auto* a = static_cast<GameObject*>(c.a);
    auto* b = static_cast<GameObject*>(c.b);
    if (!a->isShown() || !b->isShown()) continue;
    core::trace("contact", a->name() + " " + b->name());
    tell(a, b);
    tell(b, a);
  }
}

void Engine::frame() {
  const core::Micros now = core::clock().now();
  HeldClock held(now);
  if (auto* q = core::platform().mainQueue) q->drain();
  runFixedSteps(now);
  std::vector<GameObject*>& objs = walk(frameWalk_);
  for (GameObject* o : objs) {
    for (std::size_t i = 0; i < o->components().size(); ++i) {
      auto& slot = o->components()[i];
      if (slot.created && !slot.started && o->isShown()) {
        slot.started = true;
        slot.component->onStart();
      }
    }
  }
  for (GameObject* o : objs) {
    for (std::size_t i = 0; i < o->components().size(); ++i) {
      auto& slot = o->components()[i];
      if (slot.started && o->isShown()) slot.component->onUpdate();
    }
  }
  // Sequences run on hidden objects too (the rule in core/component.h); a destroyed object's stop.
  for (GameObject* o : objs) {
    for (std::size_t i = 0; i < o->components().size() && !o->destroyed(); ++i) {
      core::Component& c = *o->components()[i].component;
      if (c.hasSequences()) c.resumeSequences(now);
    }
  }
  flush();
}

std::optional<core::Micros> Engine::nextWake() const {
  const core::Micros now = core::clock().now();
  if (pendingScene_ || pendingDestroy_) return now;
  if (auto* q = core::platform().mainQueue; q && !q->empty()) return now;
  std::optional<core::Micros> wake;
  auto consider = [&](core::Micros t) {
    if (!wake || t < *wake) wake = t;
  };
  // Bodies in motion need the steps that move them; a world at rest needs none.
  if (physics_ && physics_->moving()) consider(nextFixed_.value_or(now));
  auto visit = [&](const GameObject& o, auto&& self) -> void {
    if (o.destroyed()) return;
    const bool shown = o.isShown();
    for (const auto& s : o.components()) {
      if (s.created && !s.started && shown) consider(now);
      if (s.started && shown && s.component->usesEveryFrame()) consider(now);
      if (s.started && shown && s.component->usesFixedSteps()) consider(nextFixed_.value_or(now));
      if (auto due = s.component->nextSequenceDue()) consider(*due);
    }
    for (auto& c : o.children()) self(*c, self);
  };
  for (auto* list : {&scene_, &persistent_})
    for (auto& r : *list) visit(*r, visit);
  return wake;
}

core::Object* Engine::find(std::string_view name) {
  for (GameObject* o : allObjects())
    if (o->name() == name && o->isShown()) return o;
  return nullptr;
}

core::Object* Engine::findAny(std::string_view name) {
  if (core::Object* shown = find(name)) return shown;
  for (GameObject* o : allObjects())
    if (o->name() == name) return o;
  return nullptr;
}

core::DrawList Engine::draw() {
  core::DrawList out;
  auto visit = [&](GameObject& o, auto&& self) -> void {
    if (!o.isShown()) return;
    core::Rect r = o.worldRect();
    const bool down = &o == pressed_;
    if (o.fill) out.push_back({core::DrawItem::Kind::fill, r, down ? scaled(*o.fill, 0.8f) : *o.fill, {}, {}, 0, {}});
    if (auto* im = o.imageWidget(); im && im->sprite())
      out.push_back({core::DrawItem::Kind::image, r, down ? scaled(im->tint, 0.75f) : im->tint, im->sprite().name, {},
                     0, {}, 0, im->cover});
    if (auto* t = o.textWidget(); t && !t->text().empty())
      out.push_back({core::DrawItem::Kind::text, r, t->color, {}, t->text(), t->size, t->align, t->minSize});
    for (auto& c : o.children()) self(*c, self);
  };
  for (auto& r : scene_) visit(*r, visit);
  for (auto& r : persistent_) visit(*r, visit);
  // The ring last, over everything of the scene (a label or a sibling drawn later never hides
  // it), and only on a button the keys can reach.
  if (GameObject* f = focused()) {
    const core::Rect r = f->worldRect();
    const core::Color c{255, 200, 0, 255};
    const float w = 8;
    out.push_back({core::DrawItem::Kind::fill, {r.x - w, r.y - w, r.w + 2 * w, w}, c, {}, {}, 0, {}});
    out.push_back({core::DrawItem::Kind::fill, {r.x - w, r.y + r.h, r.w + 2 * w, w}, c, {}, {}, 0, {}});
    out.push_back({core::DrawItem::Kind::fill, {r.x - w, r.y, w, r.h}, c, {}, {}, 0, {}});
    out.push_back({core::DrawItem::Kind::fill, {r.x + r.w, r.y, w, r.h}, c, {}, {}, 0, {}});
  }
  return out;
}

core::Component* Engine::liveComponent(std::string_view className) {
  for (GameObject* o : allObjects()) {
    if (o->destroyed()) continue;
    for (auto& s : o->components())
      if (s.created && s.component->className() == className) return s.component.get();
  }
  return nullptr;
}

std::string Engine::dumpJson() {
  nlohmann::json objects = nlohmann::json::array();
  for (GameObject* o : allObjects()) {
    nlohmann::json j{{"name", o->name()}, {"shown", o->isShown()}};
    if (auto* t = o->textWidget()) j["text"] = t->text();
    if (auto* im = o->imageWidget()) j["sprite"] = im->sprite().name;
    objects.push_back(std::move(j));
  }
  nlohmann::json doc{{"scene", current_}, {"objects", std::move(objects)}};
  return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void Engine::traceTextChange(GameObject& o, const std::string& text) { core::trace("text", o.name() + " " + text); }
void Engine::traceSpriteChange(GameObject& o, const std::string& sprite) {
  core::trace("sprite", o.name() + " " + sprite);
}

}  // namespace runtime
