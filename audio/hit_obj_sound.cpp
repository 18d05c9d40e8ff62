/*
 * Matches a touching body's name against the prefixes in order and stops at the first hit, playing
 * on the source cached by onStart.
 */
#include "audio/hit_obj_sound.h"

#include "core/trace.h"

void hitObjSound::onStart() { audio = gameObject().audioSource(); }

void hitObjSound::onContact(core::Object& other) {
  const std::string& name = other.name();
  for (const std::string& prefix : items) {
    if (!name.starts_with(prefix)) continue;
    // One contact sounds once, however many prefixes match.
    if (audio && soundToPlay) {
      // Without a source or a clip, a match leaves no trace line either.
      core::trace("sound", soundToPlay.name);
      audio->playOneShot(soundToPlay, volume);
    }
    return;
  }
}

core::ClassInfo hitObjSound::describe() {
  return core::describe<hitObjSound>("hitObjSound")
      .field("items", &hitObjSound::items)
      .field("soundToPlay", &hitObjSound::soundToPlay)
      .field("volume", &hitObjSound::volume);
}
