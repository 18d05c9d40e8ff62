#pragma once
// Whether this system has anything that opens a link. SDL cannot say: on Linux its open-link call
// reports success as soon as it has started a helper, even when there is no xdg-open to start,
// so a tap on a store link would go nowhere without a word. The known cases are decided here.
#include <functional>
#include <string>
#include <string_view>

namespace platform_sdl {

// `platform` is SDL_GetPlatform()'s name; `hasProgram` tells whether a program is on the PATH.
// Phones open everything; a desktop has no store app for "market:" links; Linux and the BSDs
// open the rest through xdg-open only.
bool linkOpensHere(std::string_view url, std::string_view platform,
                   const std::function<bool(const char* program)>& hasProgram);

// Whether an executable file of that name lies in one of the PATH's folders.
bool programOnPath(const char* program);

}  // namespace platform_sdl
