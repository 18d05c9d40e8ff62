#include "audio/obj_move_helper.h"

void objMoveHelper::objMovement() {
  if (!moveObject) return;
  const core::Vec3 p = moveObject->position();
  // Strict bounds: at exactly 5.5 the object goes on one more step before it turns.
  if (p.x > 5.5f) moveSide = -1;
  else if (p.x < -5.5f) moveSide = 1;
  // Halfway from p to p + (moveSide * 0.1, 0, 0), component by component, in float.
  const core::Vec3 t{p.x + static_cast<float>(moveSide) * 0.1f, p.y + 0.0f, p.z + 0.0f};
  const core::Vec3 next{p.x + (t.x - p.x) * 0.5f, p.y + (t.y - p.y) * 0.5f, p.z + (t.z - p.z) * 0.5f};
  moveObject->setPosition(next);
}

core::ClassInfo objMoveHelper::describe() {
  return core::describe<objMoveHelper>("objMoveHelper")
      .field("moveObject", &objMoveHelper::moveObject)
      .field("moveSide", &objMoveHelper::moveSide);
}
