#pragma once
// Our scene objects: a name, a parent, an active flag, a rect on the reference canvas, optional
// widgets (fill, image, text, button, audio source), an optional physics body and components.
//
// An object's world position is the centre of its rect in world units (runtime/world_canvas.h)
// plus a depth z. Setting it moves the rect, and the body when there is one; a dynamic body's
// moves come back into the rect after every physics step.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/component.h"
#include "core/draw.h"
#include "core/object.h"
#include "core/physics.h"

namespace runtime {

class Engine;
class GameObject;

class TextWidget final : public core::Text {
 public:
  explicit TextWidget(GameObject& o) : owner_(o) {}
  core::Object& owner() override;
  const std::string& text() const override { return text_; }
  void setText(const std::string& t) override;
  void initText(const std::string& t) { text_ = t; }  // scene loading: no trace

  float size = 48;
  float minSize = 0;  // above 0: one line, shrunk down to this size to fit the rect's width
  core::Color color{255, 255, 255, 255};
  core::Align align = core::Align::center;

 private:
  GameObject& owner_;
  std::string text_;
};

class ImageWidget final : public core::Image {
 public:
  explicit ImageWidget(GameObject& o) : owner_(o) {}
  core::Object& owner() override;
  const core::Sprite& sprite() const override { return sprite_; }
  void setSprite(const core::Sprite& s) override;
  void initSprite(const core::Sprite& s) { sprite_ = s; }  // scene loading: no trace

  core::Color tint{255, 255, 255, 255};
  bool cover = false;  // "fit": "cover": drawn with its shape kept, cropped around its centre to the rect's

 private:
  GameObject& owner_;
  core::Sprite sprite_;
};

// What a button calls when pressed: an operation of a component of the same scene.
struct Binding {
  core::Component* target = nullptr;
  std::string className, op;
  long long arg = 0;
  bool hasArg = false;
  std::function<void(core::Component&, long long)> call;
  std::string text() const;  // "gameEngine.actionAnswer(2)"
};

class ButtonWidget final : public core::Button {
 public:
  explicit ButtonWidget(GameObject& o) : owner_(o) {}
  core::Object& owner() override;
  core::Image* image() override;
  Binding binding;
  std::string key;  // the keyboard shortcut that presses it: "enter", "escape", "1", "h"; "" none

 private:
  GameObject& owner_;
};

class AudioSourceWidget final : public core::AudioSource {
 public:
  void playOneShot(const core::Clip& clip, float volume) override;
  core::Clip clip;  // music that plays when the object becomes shown
  bool loop = false;
  bool playOnAwake = false;
  float volume = 1.0f;
};

class GameObject final : public core::Object {
 public:
  GameObject(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {}
  ~GameObject() override;

  const std::string& name() const override { return name_; }
  core::Object* parent() const override { return parent_; }
  void setActive(bool active) override;
  bool activeSelf() const override { return active_; }
  bool isShown() const override;
  void destroy() override;
  bool destroyed() const override { return destroyed_; }
  void keepAlive() override;
  core::Vec3 position() const override;
  void setPosition(const core::Vec3& p) override;
  core::Text* text() override { return text_.get(); }
  core::Image* image() override { return image_.get(); }
  core::Button* button() override { return button_.get(); }
  core::AudioSource* audioSource() override { return audio_.get(); }

  // Runtime side.
  Engine& engine() const { return engine_; }
  GameObject* parentObject() const { return parent_; }
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  GameObject& addChild(std::unique_ptr<GameObject> child);
  std::unique_ptr<GameObject> detachChild(GameObject* child);
  // Counts every child added or detached, in any tree: a walk of the objects made at one count
  // still holds while the count is the same (the engine's frame walks rely on it).
  static std::uint64_t shapeChanges() { return shapeChanges_.load(std::memory_order_relaxed); }
  core::Rect rect;  // relative to the parent
  core::Rect worldRect() const;
  std::optional<core::Color> fill;
  TextWidget& ensureText();
  ImageWidget& ensureImage();
  ButtonWidget& ensureButton();
  AudioSourceWidget& ensureAudio();
  TextWidget* textWidget() { return text_.get(); }
  ImageWidget* imageWidget() { return image_.get(); }
  ButtonWidget* buttonWidget() { return button_.get(); }
  AudioSourceWidget* audioWidget() { return audio_.get(); }

  struct Slot {
    std::unique_ptr<core::Component> component;
    bool created = false;
    bool started = false;
  };
  std::vector<Slot>& components() { return components_; }
  const std::vector<Slot>& components() const { return components_; }
  core::Component& addComponent(std::unique_ptr<core::Component> c, const std::string& className);
  void setActiveQuiet(bool active) { active_ = active; }  // scene loading: no trace, no callbacks
  bool persistent = false;

  // The body the scene declares; it is in the world while the object is shown.
  std::optional<core::BodyDesc> bodyDesc;
  core::BodyId body = 0;
  // Runtime, after a physics step: the rect follows the body.
  void followBody(const core::Vec3& p);

 protected:
  core::Component* findComponent(const std::type_info& type) override;

 private:
  friend class Engine;
  Engine& engine_;
  std::string name_;
  static inline std::atomic<std::uint64_t> shapeChanges_{0};
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  bool active_ = true;
  bool destroyed_ = false;
  void placeRect(const core::Vec3& p);
  core::Vec3 position_;
  bool positionSet_ = false;  // until set, the position is read from the rect
  std::unique_ptr<TextWidget> text_;
  std::unique_ptr<ImageWidget> image_;
  std::unique_ptr<ButtonWidget> button_;
  std::unique_ptr<AudioSourceWidget> audio_;
  std::vector<Slot> components_;
};

}  // namespace runtime
