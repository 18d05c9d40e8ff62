#pragma once
// Showing and hiding the scene objects a screen controller refers to. A reference the scene
// left unset is skipped, so one missing panel does not take the whole screen down with it.
#include "core/object.h"

namespace screens {

inline void setShown(core::Object* object, bool shown) {
  if (object) object->setActive(shown);
}

}  // namespace screens
