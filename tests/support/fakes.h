#pragma once
// Small stand-ins for the platform, shared by the test programs. Header-only on purpose: every
// test folder includes what it needs and nothing here is built into the game.
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/component.h"
#include "core/platform.h"
#include "core/trace.h"

namespace testing_support {

// Keeps values in memory; counts saves.
class MemoryStore final : public core::Store {
 public:
  std::map<std::string, int, std::less<>> ints;
  std::map<std::string, std::string, std::less<>> texts;
  int saves = 0;

  int getInt(std::string_view key, int def) override {
    auto it = ints.find(key);
    return it == ints.end() ? def : it->second;
  }
  void setInt(std::string_view key, int value) override { ints[std::string(key)] = value; }
  std::string getText(std::string_view key, std::string_view def) override {
    auto it = texts.find(key);
    return it == texts.end() ? std::string(def) : it->second;
  }
  void setText(std::string_view key, std::string_view value) override { texts[std::string(key)] = std::string(value); }
  void save() override { ++saves; }
};

// Answers range() from a script (clamped into the range asked), else from a seeded engine.
// Every call is recorded, so a test can tell whether and how a draw was made.
class ScriptedRandom final : public core::Random {
 public:
  struct Call {
    int min, max, result;
  };
  std::deque<int> script;
  std::vector<Call> calls;
  core::StdRandom fallback{12345};

  int range(int min, int max) override {
    int r;
    if (!script.empty()) {
      r = script.front();
      script.pop_front();
    } else {
      r = fallback.range(min, max);
    }
    calls.push_back({min, max, r});
    return r;
  }
  std::uint64_t nextSeed() override { return fallback.nextSeed(); }
};

// Collects every trace event ("log" lines among them) while it lives.
class TraceRecorder {
 public:
  struct Event {
    std::string kind, text;
  };
  std::vector<Event> events;

  TraceRecorder() {
    core::setTraceSink([this](std::string_view k, std::string_view t) { events.push_back({std::string(k), std::string(t)}); });
  }
  ~TraceRecorder() { core::setTraceSink({}); }

  std::vector<std::string> of(std::string_view kind) const {
    std::vector<std::string> out;
    for (auto& e : events)
      if (e.kind == kind) out.push_back(e.text);
    return out;
  }
  std::vector<std::string> logs() const { return of("log"); }
  void clear() { events.clear(); }
};

// A scene object with nothing behind it but flags, enough to host a component in a unit test.
class FakeObject final : public core::Object {
 public:
  explicit FakeObject(std::string name) : name_(std::move(name)) {}
  const std::string& name() const override { return name_; }
  core::Object* parent() const override { return nullptr; }
  void setActive(bool a) override { active_ = a; }
  bool activeSelf() const override { return active_; }
  bool isShown() const override { return active_ && !destroyed_; }
  void destroy() override { destroyed_ = true; }
  bool destroyed() const override { return destroyed_; }
  void keepAlive() override { keptAlive = true; }
  core::Vec3 position() const override { return pos_; }
  void setPosition(const core::Vec3& p) override { pos_ = p; }
  core::Text* text() override { return nullptr; }
  core::Image* image() override { return nullptr; }
  core::Button* button() override { return nullptr; }
  core::AudioSource* audioSource() override { return nullptr; }

  // Makes a component of type T on this object and runs its creation handler.
  template <class T>
  T& add() {
    auto c = std::make_unique<T>();
    c->attach(this, typeid(T).name());
    T& ref = *c;
    components_.push_back(std::move(c));
    ref.onCreate();
    return ref;
  }

  // What the runtime does for this object's components at a frame at `now`: their due sequence steps.
  void resumeSequences(core::Micros now) {
    for (auto& c : components_) c->resumeSequences(now);
  }

  bool keptAlive = false;

 protected:
  core::Component* findComponent(const std::type_info& type) override {
    for (auto& c : components_) {
      core::Component& component = *c;
      if (typeid(component) == type) return &component;
    }
    return nullptr;
  }

 private:
  std::string name_;
  bool active_ = true;
  bool destroyed_ = false;
  core::Vec3 pos_;
  std::vector<std::unique_ptr<core::Component>> components_;
};

// Resources over a content folder (its roster.tsv is what utilityEngine reads): every sprite and
// clip is there by its name, except those whose name starts with "missing", which give none.
class FakeResources final : public core::Resources {
 public:
  explicit FakeResources(std::string dir = ".") : dir_(std::move(dir)) {}
  core::Sprite loadSprite(const std::string& n) override { return n.rfind("missing", 0) == 0 ? core::Sprite{} : core::Sprite{n}; }
  core::Clip loadClip(const std::string& n) override { return n.rfind("missing", 0) == 0 ? core::Clip{} : core::Clip{n}; }
  std::string contentDir() const override { return dir_; }
  void setDir(std::string dir) { dir_ = std::move(dir); }

 private:
  std::string dir_;
};

// Records what is played: "shot NAME" and "music NAME" in order, each shot's volume beside, and
// the player's music and effects choices.
class FakeAudio final : public core::Audio {
 public:
  std::vector<std::string> played;
  std::vector<float> shotVolumes;
  void playOneShot(const core::Clip& c, float v) override {
    played.push_back("shot " + c.name);
    shotVolumes.push_back(v);
  }
  void playMusic(const core::Clip& c, bool, float) override { played.push_back("music " + c.name); }
  void setMasterVolume(float v) override { volume = v; }
  float masterVolume() const override { return volume; }
  void setMusicOn(bool on) override { musicOn = on; }
  void setEffectsOn(bool on) override { effectsOn = on; }
  float volume = 1;
  bool musicOn = true, effectsOn = true;
};

// Records every event sent: its name and, when sent with them, its parameters.
class FakeAnalytics final : public core::Analytics {
 public:
  struct Sent {
    std::string name;
    std::optional<std::map<std::string, std::string>> params;  // nullopt: sent by name alone
  };
  std::vector<Sent> sent;
  void customEvent(const std::string& name) override { sent.push_back({name, std::nullopt}); }
  void customEvent(const std::string& name, const std::map<std::string, std::string>& params) override {
    sent.push_back({name, params});
  }
  // What would be sent if the run ended now, by key.
  std::map<std::string, Sent> ifLost;
  void sendIfLost(const std::string& key, const std::string& name, const core::EventParams& params,
                  const std::string&) override {
    ifLost[key] = {name, params};
  }
  void cancelIfLost(const std::string& key) override { ifLost.erase(key); }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const Sent& s : sent) out.push_back(s.name);
    return out;
  }
};

// Installs the given backends for the duration of a test and clears them afterwards.
class PlatformScope {
 public:
  explicit PlatformScope(core::Platform p) : saved_(core::platform()) { core::platform() = p; }
  ~PlatformScope() { core::platform() = saved_; }

 private:
  core::Platform saved_;
};

}  // namespace testing_support
