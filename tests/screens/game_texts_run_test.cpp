// The game scene's words through whole runs: its binders write the Turkish texts where the
// tables have them, and keep the scene's own text where they do not.
#include <gtest/gtest.h>

#include "tests/app/headless_run.h"

namespace app_test {
namespace {

// The text binders' failure lines of a run.
std::vector<std::string> binderFailures(const RunResult& r) {
  std::vector<std::string> out;
  for (const std::string& l : r.of("log"))
    if (l.rfind("SS! ex: ", 0) == 0 || l.rfind("LL! ", 0) == 0) out.push_back(l);
  return out;
}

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
    // Every binder's row is one it can write: the menu, the game over card and the menu again
    // log no failure (they logged two, five and two for rows no table or scene could fill).
    EXPECT_TRUE(binderFailures(r).empty()) << binderFailures(r).front();
  }
}

// A language change rewrites every binder's texts, those of the hidden rate prompt too, and logs
// nothing (it logged seven lines: the hidden panels' rows and two keys no table held).
TEST(GameTextsRun, ALanguageChangeWritesEveryTextAndLogsNoFailure) {
  TempDir data;
  RunResult r = runGame("--headless --data-dir " + data.str(),
                        "advance 2.2\ntap ButtonSettings\ntap ButtonLanguage\ntap ButtonLanguage\n"
                        "store LANGUAGE\ntap ButtonSettingsClose\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.value("LANGUAGE"), "tr");
  EXPECT_TRUE(binderFailures(r).empty()) << binderFailures(r).front();
  const std::vector<std::string> written = r.of("text");
  for (const char* line : {"TextRateText BIZI DEGERLENDIRIR MISINIZ?", "TextRateYes EVET", "TextRateNo HAYIR", "TextLoading YUKLENIYOR."})
    EXPECT_NE(std::find(written.begin(), written.end(), line), written.end()) << line;
}

}  // namespace
}  // namespace app_test
