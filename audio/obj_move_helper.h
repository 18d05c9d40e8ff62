#pragma once
// Swings an object back and forth along x between -5.5 and 5.5 world units, 0.05 a physics step.
#include "core/component.h"
#include "core/reflect.h"

class objMoveHelper : public core::Component {
 public:
  core::Object* moveObject = nullptr;
  int moveSide = -1;  // -1 toward negative x, +1 toward positive x, 0 stays

  // Calm motion (the player's setting, read on the first frame) holds the object still, at the
  // place the scene gave it.
  void onStart() override;
  void onFixedUpdate() override {
    if (!holdStill_) objMovement();
  }
  // It swings on every fixed step, so an idle window keeps waking for them; held still, it
  // needs none.
  bool usesFixedSteps() const override { return !holdStill_; }
  // The settings panel, when the player switches calm motion.
  void setHoldStill(bool still);

  static core::ClassInfo describe();

 private:
  void objMovement();
  bool holdStill_ = false;
  core::Vec3 home_;  // where moveObject stood at the first frame
};
