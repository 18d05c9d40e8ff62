#pragma once
// The parts of the app that differ between the desktop and the browser. Each build links one
// implementation: app/platform_parts_desktop.cpp or app/platform_parts_web.cpp.
#include <functional>
#include <memory>
#include <string>

#include "core/media.h"

namespace app {

class Game;

// The sprites and clips of a content pack and of the game's own content folder.
std::unique_ptr<core::Resources> makeResources(const std::string& packDir, const std::string& gameContentDir);

// Whether every start checks the content pack's roster (the desktop: a publisher's pack may
// change between starts) or its build did (the browser: the pack is part of the site, checked by
// scripts/web/build.sh before it is packed).
bool checksRosterAtStart();

// Whether the game checks every scene file as it is made (the desktop, before its own first frame;
// the window shows the splash's first look meanwhile) or just after its first frame (the
// browser, whose first frame waits for nothing it does not show; the splash itself is checked as
// it loads either way). A broken scene stops the game with its message in both.
bool checksScenesAtStart();

// Whether the window opens the sound device in the turn after the game's first frame (the
// desktop) or the platform opens it itself (the browser: at the player's first gesture, the only
// moment a page may start sound, so that making the browser's audio context, a long task of its
// own, is no part of the start).
bool opensSoundAfterFirstFrame();

// Calls turn until it returns false. turn(mayWait): whether it may sleep until the next due
// work (a desktop turn may; a browser turn must give the page back at once). In the browser this
// returns at once and the page calls turn every display frame from then on.
// `game` gives the game being played (null before it is made).
void loopWindow(std::function<Game*()> game, std::function<bool(bool mayWait)> turn);

}  // namespace app
