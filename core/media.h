#pragma once
// Sprites and audio clips are named resources; the backends resolve a name to pixels or samples.
#include <string>

namespace core {

struct Sprite {
  std::string name;  // empty: no sprite
  explicit operator bool() const { return !name.empty(); }
  bool operator==(const Sprite&) const = default;
};

struct Clip {
  std::string name;  // empty: no clip
  explicit operator bool() const { return !name.empty(); }
  bool operator==(const Clip&) const = default;
};

// Whether a sprite can be loaded now. Pictures on a disk are always ready (there or missing); a
// backend that fetches them from afar (the browser's site) has one pending while it is on its way
// and failed once that fetch gave up, until it is asked for again.
enum class SpriteReadiness { ready, pending, failed };

class Resources {
 public:
  virtual ~Resources() = default;
  // A missing sprite gives an empty Sprite; so does one that is not ready yet.
  virtual Sprite loadSprite(const std::string& name) = 0;
  // Asking says the sprite is wanted now: a backend that fetches fetches it before the others.
  virtual SpriteReadiness spriteReadiness(const std::string& name) {
    (void)name;
    return SpriteReadiness::ready;
  }
  // Fetches a sprite again that did not come (its readiness is pending again until it does).
  virtual void askAgain(const std::string& name) { (void)name; }
  virtual Clip loadClip(const std::string& name) = 0;
  // The folder of the content pack in use (roster.tsv, players/<id>.png).
  virtual std::string contentDir() const = 0;
};

class Audio {
 public:
  virtual ~Audio() = default;
  // One-shot playback: overlaps what already plays.
  virtual void playOneShot(const Clip& clip, float volume) = 0;
  virtual void playMusic(const Clip& clip, bool loop, float volume) = 0;
  // The global output volume over music and effects alike.
  virtual void setMasterVolume(float volume) = 0;
  virtual float masterVolume() const = 0;
  // The player's choices beneath the master volume: the music, and every one-shot effect, each
  // on or off. Muted by the master, nothing sounds whatever these say.
  virtual void setMusicOn(bool on) = 0;
  virtual void setEffectsOn(bool on) = 0;
};

}  // namespace core
