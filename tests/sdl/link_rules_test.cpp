// Which links this system can open, as the desktop fallback decides it.
#include <gtest/gtest.h>

#include "platform/sdl/link_rules.h"

namespace {

using platform_sdl::linkOpensHere;

TEST(LinkRules, StoreLinksOpenOnlyOnPhonesAndTheRestNeedsXdgOpenOnLinux) {
  struct Case {
    const char *url, *platform;
    bool xdgOpen, opens;
  };
  // A store link fails on a desktop even with xdg-open present, and the scheme is matched in
  // capitals too. Only Linux depends on xdg-open for web links; Windows opens them without it.
  const Case cases[] = {
      {"market://details?id=org.pitchquiz.game", "Android", false, true},
      {"market://details?id=org.pitchquiz.game", "Linux", true, false},
      {"MARKET://search?q=pub:pitchquiz.io", "Windows", true, false},
      {"market://search?q=pub:pitchquiz.io", "Mac OS X", true, false},
      {"https://example.org/", "Linux", true, true},
      {"https://example.org/", "Linux", false, false},
      {"https://example.org/", "Windows", false, true},
  };
  for (const Case& c : cases) {
    int asked = 0;
    // Stands in for the search of the PATH, so the result does not depend on what this machine has
    // installed. Asking for another program gets a no.
    const bool got = linkOpensHere(c.url, c.platform, [&](const char* program) {
      ++asked;
      return c.xdgOpen && std::string(program) == "xdg-open";
    });
    EXPECT_EQ(got, c.opens) << c.url << " on " << c.platform << (c.xdgOpen ? " with" : " without") << " xdg-open";
  }
}

TEST(LinkRules, ProgramOnPathFindsAShellButNotAMadeUpName) {
  EXPECT_TRUE(platform_sdl::programOnPath("sh"));
  EXPECT_FALSE(platform_sdl::programOnPath("no-such-program-pitchquiz"));
  // Joined to a folder of the PATH, an empty name would name the folder itself, which exists.
  EXPECT_FALSE(platform_sdl::programOnPath(""));
}

}  // namespace
