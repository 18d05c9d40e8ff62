#pragma once
// The UI looks: answer buttons, photo frames, panels, menu buttons, the background, the logo,
// the ball and the icons.
#include <functional>
#include <string>
#include <vector>

#include "tools/gen_content/canvas.h"

namespace gen {

class Font;

struct Look {
  std::string file;  // e.g. "button_wrong.png"
  std::function<Canvas(const Font&)> draw;
};

const std::vector<Look>& uiLooks();

// The app's icon in the sizes desktops and home screens ask for, made from the logo:
// "icons/<N>.png", N x N, and "icons/maskable-512.png" for a phone's own icon shape.
const std::vector<Look>& appIcons();

}  // namespace gen
