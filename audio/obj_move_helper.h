#pragma once
// Swings an object back and forth along x between -5.5 and 5.5 world units, 0.05 a physics step.
// Calm motion does not stop it: its body moves on unseen while its picture (objPicture) holds
// still, so the ball's contacts with it, and their sounds, come when they always do.
#include "core/component.h"
#include "core/reflect.h"

class objMoveHelper : public core::Component {
 public:
  core::Object* moveObject = nullptr;
  int moveSide = -1;  // -1 toward negative x, +1 toward positive x, 0 stays

  void onFixedUpdate() override { objMovement(); }

  static core::ClassInfo describe();

 private:
  void objMovement();
};
