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

class Resources {
 public:
  virtual ~Resources() = default;
  // A missing sprite gives an empty Sprite.
  virtual Sprite loadSprite(const std::string& name) = 0;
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
