// The game scene's words through whole runs: its binders write the Turkish texts where the
// tables have them, and keep the scene's own text where they do not.
#include <gtest/gtest.h>

#include "tests/app/headless_run.h"

namespace app_test {
namespace {

TEST(GameTextsRun, GameOverAndTheLoadingCoverSpeakTheSystemLanguage) {
  struct Case {
    const char* lang;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"tr", {"TextGameOver OYUN BITTI", "TextButtonWatch Devam et", "ButtonRateGameOverText BIZI OYLA",
              "TextGameOverQuestion SORU", "TextWatchAd \u25B6 REKLAM", "TextLoading YUKLENIYOR."}},
      {"en", {}},  // the scene's own texts are the English ones: nothing to change
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    TempDir data;
    RunResult r = runGame(std::string("--headless --lang ") + c.lang + " --data-dir " + data.str(),
                          "advance 2.2\ntap ButtonStart\nadvance 1.2\nanswer wrong\nadvance 3\ndump\n"
                          "tap ButtonHomeGameOver\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> written;
    for (const std::string& t : r.of("text"))
      if (t.rfind("Text", 0) == 0 || t.rfind("Button", 0) == 0)
        if (t.rfind("TextVersion", 0) != 0 && t.rfind("TextRate", 0) != 0 && t.rfind("TextProgress", 0) != 0)
          written.push_back(t);
    for (const std::string& line : c.lines) EXPECT_NE(std::find(written.begin(), written.end(), line), written.end()) << line;
    if (c.lines.empty()) {
      EXPECT_TRUE(written.empty()) << written.front();
    }
    // The game over panel's binder: one line per row it cannot fill, none of them fatal.
    int lines = 0;
    for (const std::string& l : r.of("log")) lines += l.rfind("SS! ex: ", 0) == 0;
    EXPECT_EQ(lines, 2 + 5 + 2);  // the menu's two, the game over panel's five, the menu's again
  }
}

}  // namespace
}  // namespace app_test
