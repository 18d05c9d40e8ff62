/*
 * Decides from the platform's name and the link's scheme whether a link can open, asking for a
 * helper program only where one is needed.
 */
#include "platform/sdl/link_rules.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>

namespace platform_sdl {
namespace {

// Only the text is lowered, so the prefix must be given in lower case.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

bool linkOpensHere(std::string_view url, std::string_view platform,
                   const std::function<bool(const char* program)>& hasProgram) {
  // Phones come first, so that "market:" links are refused only elsewhere.
  if (platform == "Android" || platform == "iOS") return true;
  if (startsWithNoCase(url, "market:")) return false;
  if (platform == "Linux" || platform == "FreeBSD" || platform == "NetBSD" || platform == "OpenBSD")
    return hasProgram("xdg-open");
  return true;
}

bool programOnPath(const char* program) {
  const char* path = std::getenv("PATH");
  if (!path || !*program) return false;
  std::string_view rest(path);
  while (true) {
    const std::size_t colon = rest.find(':');
    // Without a colon this takes all that is left. "/bin::/opt" tries /bin, the current folder,
    // then /opt.
    const std::string_view dir = rest.substr(0, colon);  // an empty entry is the current folder
    const std::string file = (dir.empty() ? std::string(".") : std::string(dir)) + "/" + program;
    if (::access(file.c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}

}  // namespace platform_sdl
