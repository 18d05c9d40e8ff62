/*
 * Changes scene objects and their widgets while keeping an object's stored position, its rect and
 * its physics body in step. Text, sprite, active-flag and destroy requests first drop what would
 * change nothing, then go to the engine, which traces or applies them. A position is written into
 * the parent-relative rect, and read back from the body if there is one, else from the stored
 * value, else from the rect. Widgets are made on first demand and owned by their object.
 */
#include "runtime/game_object.h"

#include "core/platform.h"
#include "runtime/engine.h"
#include "runtime/world_canvas.h"

namespace runtime {

core::Object& TextWidget::owner() { return owner_; }
void TextWidget::setText(const std::string& t) {
  if (t == text_) return;
  text_ = t;
  owner_.engine().traceTextChange(owner_, text_);
}

core::Object& ImageWidget::owner() { return owner_; }
void ImageWidget::setSprite(const core::Sprite& s) {
  if (s == sprite_) return;
  sprite_ = s;
  owner_.engine().traceSpriteChange(owner_, sprite_.name);
}

core::Object& ButtonWidget::owner() { return owner_; }
core::Image* ButtonWidget::image() { return owner_.image(); }

std::string Binding::text() const {
  return className + "." + op + "(" + (hasArg ? std::to_string(arg) : "") + ")";
}

void AudioSourceWidget::playOneShot(const core::Clip& c, float v) {
  if (!c) return;
  core::audio().playOneShot(c, v);
}

// This runs before the members go, so a parent's body leaves the world before its children are
// destroyed; the engine must still be usable here.
GameObject::~GameObject() { engine_.removeBody(*this); }

core::Vec3 GameObject::position() const {
  if (body) return engine_.physics()->position(body);
  if (positionSet_) return position_;
  const core::Rect r = worldRect();
  return {worldX(r.x + r.w / 2), worldY(r.y + r.h / 2), position_.z};
}

void GameObject::setPosition(const core::Vec3& p) {
  position_ = p;
  positionSet_ = true;
  placeRect(p);
  if (body) engine_.physics()->setPosition(body, p);
}

// Unlike setPosition, this does not write to the body, which is where the position came from.
void GameObject::followBody(const core::Vec3& p) {
  position_ = p;
  positionSet_ = true;
  placeRect(p);
}

void GameObject::placeRect(const core::Vec3& p) {
  const core::Rect origin = parent_ ? parent_->worldRect() : core::Rect{};
  // Undoes worldRect: a centre at canvas x 500, width 200 and a parent at 100 give 500 - 100 - 100
  // = 300.
  rect.x = canvasX(p.x) - rect.w / 2 - origin.x;
  rect.y = canvasY(p.y) - rect.h / 2 - origin.y;
}

bool GameObject::isShown() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->active_ || o->destroyed_) return false;
  return true;
}

void GameObject::setActive(bool active) {
  if (active == active_ || destroyed_) return;
  // Set before the engine is told, so isShown() already gives the new answer there.
  active_ = active;
  engine_.activeChanged(*this, active);
}

void GameObject::destroy() {
  if (destroyed_) return;
  engine_.markDestroyed(*this);
}

void GameObject::keepAlive() { engine_.makePersistent(*this); }

core::Rect GameObject::worldRect() const {
  core::Rect r = rect;
  if (parent_) {
    core::Rect p = parent_->worldRect();
    r.x += p.x;
    r.y += p.y;
  }
  return r;
}

GameObject& GameObject::addChild(std::unique_ptr<GameObject> child) {
  child->parent_ = this;
  children_.push_back(std::move(child));
  shapeChanges_.fetch_add(1, std::memory_order_relaxed);
  return *children_.back();
}

std::unique_ptr<GameObject> GameObject::detachChild(GameObject* child) {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->get() == child) {
      // Moved out first, so the erase destroys only an empty pointer and not the child.
      auto out = std::move(*it);
      children_.erase(it);
      out->parent_ = nullptr;
      shapeChanges_.fetch_add(1, std::memory_order_relaxed);
      return out;
    }
  }
  return nullptr;
}

TextWidget& GameObject::ensureText() {
  if (!text_) text_ = std::make_unique<TextWidget>(*this);
  return *text_;
}
ImageWidget& GameObject::ensureImage() {
  if (!image_) image_ = std::make_unique<ImageWidget>(*this);
  return *image_;
}
ButtonWidget& GameObject::ensureButton() {
  if (!button_) button_ = std::make_unique<ButtonWidget>(*this);
  return *button_;
}
AudioSourceWidget& GameObject::ensureAudio() {
  if (!audio_) audio_ = std::make_unique<AudioSourceWidget>();
  return *audio_;
}

core::Component& GameObject::addComponent(std::unique_ptr<core::Component> c, const std::string& className) {
  c->attach(this, className);
  // The returned reference is to the component, not its slot, so it survives growth of the vector.
  components_.push_back({std::move(c), false, false});
  return *components_.back().component;
}

core::Component* GameObject::findComponent(const std::type_info& type) {
  for (auto& s : components_) {
    core::Component& c = *s.component;
    // Exact class only: asking for a base class does not find a derived component.
    if (typeid(c) == type) return &c;
  }
  return nullptr;
}

}  // namespace runtime
