#pragma once
// The picture of a decoration whose body is drawn by it: it stands where the body is, frame by
// frame. With calm motion (the player's setting, read when it is created) it holds still at the
// place the scene gave it while the body moves on unseen, so every contact the body makes, and
// the sound it plays, comes at the moment it would without calm motion.
#include "core/component.h"
#include "core/reflect.h"

class objPicture : public core::Component {
 public:
  core::Object* bodyObject = nullptr;

  void onCreate() override;
  void onStart() override;
  // After the frame's physics steps. The steps wake the window; the picture asks for no frame
  // of its own (a body at rest needs no new picture).
  void onUpdate() override {
    if (!holdStill_) follow();
  }
  bool usesEveryFrame() const override { return false; }
  // The settings panel, when the player switches calm motion: held still, it goes back to its
  // place.
  void setHoldStill(bool still);

  static core::ClassInfo describe();

 private:
  void follow();
  bool holdStill_ = false;
  core::Vec3 home_;  // where the scene put it
};
