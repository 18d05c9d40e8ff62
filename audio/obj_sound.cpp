/*
 * A ball's contact goes through the static Play, so without a registered player it stays silent.
 */
#include "audio/obj_sound.h"

#include "audio/sounds_engine.h"

void objSound::onContact(core::Object& other) {
  if (!other.name().starts_with("BALL_")) return;
  soundsEngine::Play(enumSound);
}

core::ClassInfo objSound::describe() {
  return core::describe<objSound>("objSound").field("enumSound", &objSound::enumSound);
}
