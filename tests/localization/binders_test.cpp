// The text binders in scenes: which rows write, which log, and the lines they log.
#include "localization/base_screen_lang.h"
#include "localization/language_manager.h"
#include "localization/screen_lang.h"
#include "tests/support/fake_device.h"
#include "tests/support/runtime_fixture.h"

namespace runtime_test {
namespace {

// The type and message of the exception as the binders log them; the tests put the prefix of each
// kind of binder in front.
const std::string kKeyNotFound = "localization::KeyNotFound: the given key is not in the text table";

class BindersTest : public RuntimeTest {
 protected:
  BindersTest() {
    // Scenes name their components by class, so these classes are registered before a test loads a
    // scene.
    for (core::ClassInfo info : {languageManager::describe(), mainScreenLang::describe(), gameScreenLang::describe(),
                                 winnerScreenLang::describe(), goScreenLang::describe()})
      core::components().add(std::move(info));
    // The language is read from this device, so a test chooses it by setting device_.language.
    core::platform().device = &device_;
  }

  // A scene with a text manager (unless told not to), a text object "-" for each name, and the
  // binder `binder` created after them.
  void load(const std::string& binder, const std::vector<std::string>& names, bool withManager = true) {
    std::string objects;
    if (withManager) objects += R"({"name": "TextManager", "components": [{"class": "languageManager"}]},)";
    // Each entry ends in a comma, which is valid JSON only because the binder's entry always
    // follows as the last one.
    for (auto& n : names) objects += R"({"name": ")" + n + R"(", "text": "-"},)";
    objects += R"({"name": "Binder", "components": [{"class": ")" + binder + R"("}]})";
    writeScene(0, R"({"objects": [)" + objects + "]}");
    engine().loadSceneNow(0);
  }
  // Picks the lines of the screen binders by their prefix, in the order logged, so other log lines
  // do not disturb the comparison.
  std::vector<std::string> ssLines() const {
    std::vector<std::string> out;
    for (auto& l : trace_.logs())
      if (l.rfind("SS! ex: ", 0) == 0) out.push_back(l);
    return out;
  }
  // The object must exist and have a text element, as neither is checked here.
  std::string text(const std::string& name) { return object(name)->text()->text(); }

  testing_support::FakeDevice device_;
  testing_support::TraceRecorder trace_;
};

// Every row names a text with words and a key the tables hold: with its objects there, each
// binder writes them all and logs nothing. (Rows for the scenes' symbols and for keys no table
// held logged at every menu entry, game over and language change.)
TEST_F(BindersTest, EachScreensBinderWritesEveryRowAndLogsNothing) {
  struct Case {
    std::string binder;
    std::map<std::string, std::string> written;  // English
  };
  const Case cases[] = {
      {"mainScreenLang",
       {{"TextLoading", "LOADING."}, {"TextRateText", "WOULD YOU RATE US?"}, {"TextRateTitle", "RATE US"},
        {"TextRateYes", "YES"}, {"TextRateNo", "NO"}}},
      {"gameScreenLang", {{"TextButtonWatch", "Continue"}}},
      {"winnerScreenLang", {{"TextLoading", "LOADING."}, {"TextWin", "WINNER"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.binder);
    trace_.clear();
    std::vector<std::string> names;
    for (const auto& [name, _] : c.written) names.push_back(name);
    names.push_back("TextCup");  // a text of the scene's own that no row names
    load(c.binder, names);
    EXPECT_TRUE(ssLines().empty()) << ssLines().front();
    EXPECT_EQ(trace_.of("text").size(), c.written.size());
    for (const auto& [name, english] : c.written) EXPECT_EQ(text(name), english) << name;
    EXPECT_EQ(text("TextCup"), "-");
  }
}

TEST_F(BindersTest, TurkishSystemLanguageWritesTheTurkishTexts) {
  // Set before the load, because the binder writes its texts while the scene loads.
  device_.language = kLanguageTurkish;
  load("mainScreenLang", {"TextLoading", "TextRateText", "TextRateTitle", "TextRateYes", "TextRateNo"});
  EXPECT_EQ(text("TextLoading"), "YUKLENIYOR.");
  EXPECT_EQ(text("TextRateText"), "BIZI DEGERLENDIRIR MISINIZ?");
  EXPECT_EQ(text("TextRateTitle"), "BIZI OYLA");
  EXPECT_EQ(text("TextRateYes"), "EVET");
  EXPECT_EQ(text("TextRateNo"), "HAYIR");
}

TEST_F(BindersTest, AMissingOrTextlessObjectLogsOneLineAndTheNextRowsStillApply) {
  // TextLoading is missing, TextRateText is hidden (written all the same, for when it shows),
  // TextRateTitle has no text element.
  writeScene(0, R"j({"objects": [
    {"name": "TextManager", "components": [{"class": "languageManager"}]},
    {"name": "TextRateText", "active": false, "text": "-"},
    {"name": "TextRateTitle"},
    {"name": "TextRateYes", "text": "-"}, {"name": "TextRateNo", "text": "-"},
    {"name": "Binder", "components": [{"class": "mainScreenLang"}]}
  ]})j");
  engine().loadSceneNow(0);
  EXPECT_EQ(ssLines(), (std::vector<std::string>{
                           "SS! ex: std::runtime_error: no object of that name",          // TextLoading
                           "SS! ex: std::runtime_error: the object has no text element",  // TextRateTitle
                       }));
  EXPECT_EQ(text("TextRateText"), "WOULD YOU RATE US?");
  EXPECT_EQ(text("TextRateYes"), "YES");
  EXPECT_EQ(text("TextRateNo"), "NO");
}

TEST_F(BindersTest, WithoutATextManagerEveryRowLogsAndNoTextChanges) {
  load("winnerScreenLang", {"TextLoading", "TextWin"}, /*withManager=*/false);
  EXPECT_EQ(ssLines(), std::vector<std::string>(2, "SS! ex: std::logic_error: no languageManager is registered"));
  EXPECT_TRUE(trace_.of("text").empty());
}

TEST_F(BindersTest, ASingleTextBinderWritesItsKeyOrLogsItsLLLine) {
  struct Case {
    std::string value;  // the JSON of the value field ("" leaves it out)
    std::string english, turkish;  // "" when the row fails
    std::string line;
  };
  const Case cases[] = {
      {R"("value": "gameover")", "GAME OVER", "OYUN BITTI", ""},
      {R"("value": "nhs")", "NEW HIGH SCORE", "EN IYI SKOR", ""},
      {R"("value": "rate")", "RATE", "OYLA", ""},
      {R"("value": "Winner")", "", "", "LL! lang: Winner ex: " + kKeyNotFound},
      {"", "", "", "LL! lang:  ex: " + kKeyNotFound},  // left empty by the scene
  };
  for (const Case& c : cases) {
    for (const std::string language : {kLanguageEnglish, kLanguageTurkish}) {
      SCOPED_TRACE(c.value + " / " + language);
      device_.language = language;
      trace_.clear();
      const std::string fields = c.value.empty() ? "" : ", " + c.value;
      writeScene(0, R"({"objects": [{"name": "TextManager", "components": [{"class": "languageManager"}]},
        {"name": "Label", "text": "-", "components": [{"class": "goScreenLang")" + fields + "}]}]}");
      engine().loadSceneNow(0);
      const std::string& want = language == kLanguageTurkish ? c.turkish : c.english;
      EXPECT_EQ(text("Label"), want.empty() ? "-" : want);
      std::vector<std::string> ll;
      for (auto& l : trace_.logs())
        if (l.rfind("LL! ", 0) == 0) ll.push_back(l);
      EXPECT_EQ(ll, c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line});
    }
  }
}

TEST_F(BindersTest, ASingleTextBinderOnAnObjectWithoutTextLogsAndGoesOn) {
  writeScene(0, R"j({"objects": [{"name": "TextManager", "components": [{"class": "languageManager"}]},
    {"name": "Icon", "components": [{"class": "goScreenLang", "value": "yes"}]}]})j");
  engine().loadSceneNow(0);
  // The whole log is compared, so the scene must load without any other complaint. The key "yes"
  // is in the table, which leaves the missing text element as the only cause.
  EXPECT_EQ(trace_.logs(), std::vector<std::string>{"LL! lang: yes ex: std::runtime_error: the object has no text element"});
}

TEST_F(BindersTest, ABinderOnAnInactivePanelWritesWhenThePanelFirstShows) {
  writeScene(0, R"j({"objects": [{"name": "TextManager", "components": [{"class": "languageManager"}]},
    {"name": "PanelWinner", "active": false, "components": [{"class": "winnerScreenLang"}], "children": [
      {"name": "TextLoading", "text": "-"}, {"name": "TextWin", "text": "-"}]}]})j");
  engine().loadSceneNow(0);
  frames(2);
  EXPECT_TRUE(ssLines().empty());
  EXPECT_EQ(text("TextWin"), "-");
  object("PanelWinner")->setActive(true);
  EXPECT_EQ(text("TextWin"), "WINNER");
  EXPECT_EQ(text("TextLoading"), "LOADING.");
  EXPECT_TRUE(ssLines().empty());
}

}  // namespace
}  // namespace runtime_test
