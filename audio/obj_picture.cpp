/*
 * Puts the picture at its body's x and y, or back at the place recorded on creation, which must
 * come before any other call here.
 */
#include "audio/obj_picture.h"

#include "progress/player_settings.h"

void objPicture::onCreate() {
  home_ = gameObject().position();
  holdStill_ = progress::reducedMotion();
}

void objPicture::onStart() {
  if (!holdStill_) follow();
}

void objPicture::setHoldStill(bool still) {
  holdStill_ = still;
  // Moved here because onUpdate does nothing while held still.
  if (still) gameObject().setPosition(home_);
  else follow();
}

void objPicture::follow() {
  if (!bodyObject) return;
  const core::Vec3 p = bodyObject->position();
  // Depth stays the scene's: body (2, 1, 5) with home z 3 gives (2, 1, 3).
  gameObject().setPosition({p.x, p.y, home_.z});
}

core::ClassInfo objPicture::describe() {
  return core::describe<objPicture>("objPicture").field("bodyObject", &objPicture::bodyObject);
}
