// The menu through whole runs of the game binary: launches counted by the real splash, the rate
// prompt across launches, and the language switch of the headless driver.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/app/headless_run.h"

namespace app_test {
namespace {

// Whether the object is shown, and its text, in the run's first dump.
struct Seen {
  bool shown = false;
  std::string text;
};
Seen seen(const RunResult& r, const std::string& name, std::size_t dump = 0) {
  const auto dumps = r.of("dump");
  if (dumps.size() <= dump) return {};
  const nlohmann::json doc = nlohmann::json::parse(dumps[dump]);
  for (const auto& o : doc.at("objects"))
    if (o.at("name") == name) return {o.at("shown").get<bool>(), o.value("text", "")};
  return {};
}

TEST(MenuRun, ThePromptWaitsForTheSecondLaunchAndYesEndsItForGood) {
  TempDir data;
  const std::string args = "--headless --data-dir " + data.str();
  RunResult first = runGame(args, "advance 2.2\ndump\nstore GAMEOPENCOUNT\n");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_FALSE(seen(first, "PanelRate").shown);
  EXPECT_TRUE(seen(first, "ButtonStart").shown);
  EXPECT_EQ(first.value("GAMEOPENCOUNT"), "1");

  RunResult second = runGame(args, "advance 1\nstore GAMEOPENCOUNT\nadvance 1.2\ndump\ntap ButtonRateYes\n");
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(second.value("GAMEOPENCOUNT"), "2");  // the splash's count
  EXPECT_TRUE(seen(second, "PanelRate").shown);
  EXPECT_NE(second.find("store", "GAMEOPENCOUNT=3"), -1);  // the prompt's
  const int show = second.find("event", "eventRateShow"), stored = second.find("store", "RATEUS=1"),
            yes = second.find("event", "eventRateYes"),
            url = second.find("url", "market://details?id=org.pitchquiz.game");
  ASSERT_NE(show, -1);
  EXPECT_LT(show, stored);
  EXPECT_LT(stored, yes);
  EXPECT_LT(yes, url);
  // A desktop has no store app: the player is told and the link is kept for them.
  EXPECT_EQ(second.of("clipboard"), std::vector<std::string>{"market://details?id=org.pitchquiz.game"});
  EXPECT_EQ(second.of("notice").size(), 1u);

  RunResult third = runGame(args, "advance 2.2\ndump\n");
  ASSERT_EQ(third.exitCode, 0) << third.err;
  EXPECT_FALSE(seen(third, "PanelRate").shown);
  EXPECT_NE(third.find("store", "GAMEOPENCOUNT=4"), -1);  // the splash's count, and no prompt's
  EXPECT_EQ(third.find("store", "GAMEOPENCOUNT=5"), -1);
}

TEST(MenuRun, NoBringsThePromptBackAtTheNextMenuEntry) {
  TempDir data;
  const std::string args = "--headless --data-dir " + data.str();
  ASSERT_EQ(runGame(args, "advance 2.2\n").exitCode, 0);
  RunResult r = runGame(args, "advance 2.2\ntap ButtonRateNo\ntap ButtonStart\nadvance 0.5\n"
                              "tap ButtonHome\nadvance 0.1\ndump\nstore GAMEOPENCOUNT\nstore RATEUS\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> rate;  // the prompt's own events, among the session's and the advertisements'
  for (const std::string& e : r.of("event"))
    if (e.rfind("eventRate", 0) == 0) rate.push_back(e);
  EXPECT_EQ(rate, std::vector<std::string>{"eventRateNo"});
  EXPECT_TRUE(seen(r, "PanelRate").shown);
  EXPECT_EQ(r.value("GAMEOPENCOUNT"), "4");
  EXPECT_EQ(r.value("RATEUS"), "");  // absent: nothing stored
}

TEST(MenuRun, EveryMenuTextFollowsTheSystemLanguage) {
  // Turkish from the command line, and from the driver's lang line before the menu loads.
  for (const std::string& how : {std::string("--lang tr"), std::string()}) {
    SCOPED_TRACE(how.empty() ? "lang tr" : how);
    TempDir data;
    const std::string args = "--headless --data-dir " + data.str() + " " + how;
    ASSERT_EQ(runGame(args, "advance 2.2\n").exitCode, 0);  // the second launch shows the prompt
    RunResult r = runGame(args, std::string(how.empty() ? "lang tr\n" : "") + "advance 2.2\ndump\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(seen(r, "TextRateButton").text, "BIZI OYLA");
    EXPECT_EQ(seen(r, "TextRateTitle").text, "BIZI OYLA");
    EXPECT_EQ(seen(r, "TextRateText").text, "BIZI DEGERLENDIRIR MISINIZ?");
    EXPECT_EQ(seen(r, "TextRateYes").text, "EVET");
    EXPECT_EQ(seen(r, "TextRateNo").text, "HAYIR");
    EXPECT_EQ(seen(r, "TextLoading").text, "YUKLENIYOR.");
  }
}

// Spanish, a language added by its catalogue and a line of po/LINGUAS alone: chosen by the
// system's locale (LC_ALL first, as POSIX has it), by --lang and by the driver's lang line, it
// speaks on the menu, in the settings, and on the game over.
TEST(MenuRun, SpanishFromTheLocaleTheCommandLineOrTheLangLineSpeaksOnEveryScreen) {
  const std::string script =
      "advance 2.2\ndump\ntap ButtonSettings\ndump\ntap ButtonSettingsClose\ntap ButtonStart\nadvance 1.2\n"
      "answer wrong\nadvance 3\ndump\n";
  const std::string clean = "env -u SDL_PREFERRED_LOCALES -u LC_MESSAGES -u LANGUAGE ";
  const std::pair<std::string, std::string> ways[] = {
      {"", clean + "LC_ALL=es_ES.UTF-8 LANG=tr_TR.UTF-8"},
      {"", clean + "LC_ALL=es_MX LANG=en_US.UTF-8"},
      {"--lang es", clean + "LC_ALL=tr_TR.UTF-8"},
      {"lang es\n", clean + "LC_ALL=C"},
  };
  for (const auto& [how, launcher] : ways) {
    SCOPED_TRACE(how + " / " + launcher);
    TempDir data;
    const bool line = how.rfind("lang", 0) == 0;
    RunResult r = runGame("--headless --seed 3 --data-dir " + data.str() + (line ? "" : " " + how),
                          (line ? how : "") + script, launcher);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(seen(r, "TextProgress", 0).text, "PREGUNTA 1 / 1000");
    EXPECT_EQ(seen(r, "TextLoading", 0).text, "CARGANDO.");
    EXPECT_EQ(seen(r, "TextLanguage", 1).text, "IDIOMA: SISTEMA");
    EXPECT_EQ(seen(r, "TextMusic", 1).text, "MÚSICA: SÍ");
    EXPECT_EQ(seen(r, "TextGameOver", 2).text, "FIN DEL JUEGO");
    EXPECT_EQ(seen(r, "TextButtonWatch", 2).text, "Continuar");
    EXPECT_EQ(seen(r, "TextWatchAd", 2).text, "\u25B6 ANUNCIO");
  }
}

TEST(MenuRun, TheLanguageLineTakesEffectAtTheNextScreenAndRejectsOtherLanguages) {
  TempDir data;
  RunResult r = runGame("--headless --data-dir " + data.str(),
                        "advance 2.2\nlang tr\ndump\ntap ButtonStart\nadvance 0.1\ntap ButtonHome\nadvance 0.1\n"
                        "dump\nlang de\n");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("lang needs a language the game speaks (en, tr, es), got 'de'"), std::string::npos) << r.err;
  EXPECT_EQ(seen(r, "TextRateButton", 0).text, "RATE US");  // a screen on show keeps its texts
  EXPECT_EQ(seen(r, "TextRateButton", 1).text, "BIZI OYLA");
}

}  // namespace
}  // namespace app_test
