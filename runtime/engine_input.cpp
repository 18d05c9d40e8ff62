// The engine's input routing: which button a tap, a click, a key or a shortcut reaches (the
// topmost shown panel that covers the canvas keeps input inside it), the keyboard's focus ring,
// and the press of a button's operation. The frame loop and the draw list are in engine.cpp.
#include <algorithm>

#include "core/trace.h"
#include "runtime/engine.h"

namespace runtime {
namespace {

// A panel that covers the whole canvas with something drawn or with a press catcher: what lies
// beneath it is out of the player's reach. A bare group of the canvas' size is no modal.
bool isModal(GameObject& o) {
  const core::Rect r = o.worldRect();
  if (r.x > 0 || r.y > 0 || r.x + r.w < core::kCanvasWidth || r.y + r.h < core::kCanvasHeight) return false;
  return o.fill || o.button() || (o.imageWidget() && o.imageWidget()->sprite());
}

// A button without an operation only catches presses (a modal's backdrop): no focus stops there.
bool focusable(GameObject& o) { return o.buttonWidget() && !o.buttonWidget()->binding.op.empty(); }

}  // namespace

std::vector<GameObject*> Engine::shownButtons() {
  std::vector<GameObject*> out;
  for (GameObject* o : allObjects())
    if (o->button() && o->isShown()) out.push_back(o);
  return out;
}

std::vector<GameObject*> Engine::reachableButtons() {
  std::vector<GameObject*> out;
  for (GameObject* o : allObjects()) {
    if (!o->isShown()) continue;
    if (isModal(*o)) out.clear();  // drawn over everything listed so far
    if (o->button()) out.push_back(o);
  }
  return out;
}

GameObject* Engine::focused() {
  if (!focused_) return nullptr;
  auto reachable = reachableButtons();
  return std::find(reachable.begin(), reachable.end(), focused_) != reachable.end() ? focused_ : nullptr;
}

void Engine::setFocus(GameObject* button) {
  focused_ = button;
  ringLost_ = false;
  core::trace("focus", button ? button->name() : std::string("none"));
}

void Engine::moveFocus(core::Object* button) {
  if (!focused_ && !ringLost_) return;
  auto* o = dynamic_cast<GameObject*>(button);
  if (!o || o->destroyed() || !o->isShown() || !focusable(*o)) return;
  auto reachable = reachableButtons();
  if (std::find(reachable.begin(), reachable.end(), o) == reachable.end()) return;
  setFocus(o);
}

GameObject* Engine::hitTest(float x, float y) {
  auto buttons = reachableButtons();
  for (auto it = buttons.rbegin(); it != buttons.rend(); ++it)
    if ((*it)->worldRect().contains(x, y)) return *it;
  return nullptr;
}

GameObject* Engine::findShownButton(std::string_view name) {
  for (GameObject* o : shownButtons())
    if (o->name() == name) return o;
  return nullptr;
}

GameObject* Engine::findBoundButton(std::string_view op, std::optional<long long> arg) {
  auto buttons = shownButtons();
  for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
    const Binding& b = (*it)->buttonWidget()->binding;
    if (b.op == op && (!arg || (b.hasArg && b.arg == *arg))) return *it;
  }
  return nullptr;
}

bool Engine::pressShortcut(const std::string& key) {
  if (key.empty()) return false;
  auto buttons = reachableButtons();
  for (auto it = buttons.rbegin(); it != buttons.rend(); ++it)
    if ((*it)->buttonWidget()->key == key) return press(**it);
  return false;
}

bool Engine::press(GameObject& object) {
  if (!object.isShown() || !object.button()) return false;
  core::trace("tap", object.name());
  const Binding& b = object.buttonWidget()->binding;
  if (b.target && b.call && !b.target->gameObject().destroyed()) b.call(*b.target, b.arg);
  flush();
  return true;
}

void Engine::handleInput(const core::InputEvent& e) {
  using T = core::InputEvent::Type;
  switch (e.type) {
    case T::pointerDown:
      pressed_ = hitTest(e.x, e.y);
      // The player took the pointer: the ring goes until the next Tab or arrow.
      if (focused_ || ringLost_) {
        focused_ = nullptr;
        ringLost_ = false;
      }
      break;
    case T::pointerMove: break;
    case T::pointerUp: {
      GameObject* p = pressed_;
      pressed_ = nullptr;
      if (p && p->isShown() && p->worldRect().contains(e.x, e.y)) press(*p);
      break;
    }
    case T::keyNext:
    case T::keyPrevious: {
      // The ring walks the reachable buttons only: a modal keeps it inside.
      std::vector<GameObject*> buttons;
      for (GameObject* b : reachableButtons())
        if (focusable(*b)) buttons.push_back(b);
      if (buttons.empty()) break;
      auto it = std::find(buttons.begin(), buttons.end(), focused_);
      long i = it == buttons.end() ? (e.type == T::keyNext ? -1 : 0) : it - buttons.begin();
      long n = static_cast<long>(buttons.size());
      i = ((e.type == T::keyNext ? i + 1 : i - 1) % n + n) % n;
      setFocus(buttons[i]);
      break;
    }
    case T::keyActivate:
      if (GameObject* f = focused()) press(*f);
      else pressShortcut("enter");
      break;
    case T::keyBack: pressShortcut("escape"); break;
    case T::shortcut: pressShortcut(e.key); break;
    case T::quit:
    case T::away:
    case T::back: break;
  }
}

}  // namespace runtime
