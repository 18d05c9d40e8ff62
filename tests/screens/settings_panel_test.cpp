// The menu's settings panel as shipped (assets/scenes/1-menu.json): each row switches and
// stores its setting and says its state in the chosen language, a new language rewrites every
// text at once, calm motion holds the decorations still, and all of it holds at the next launch.
// Also the menu's place label, which says the question the game opens at.
#include "localization/catalogues.h"
#include "progress/player_settings.h"
#include "screens/store_link.h"
#include "screens_fixture.h"

namespace screens_test {
namespace {

class SettingsPanelTest : public ScreensTest {
 protected:
  SettingsPanelTest() { writeScene(2, R"({"objects": []})"); }
  void openMenu() {
    store_.ints["GAMEOPENCOUNT"] = 1;
    startWith(readAsset("scenes/1-menu.json"));
    loadScene(1);
    takeSounds();
  }
  // Another launch: the menu again from the same store.
  void relaunch() {
    audio_.musicOn = audio_.effectsOn = true;
    loadScene(1);
  }
  std::string storedText(const char* key) { return store_.getText(key, "<absent>"); }
};

TEST_F(SettingsPanelTest, EachRowSwitchesItsSettingStoresItAndSaysSo) {
  openMenu();
  EXPECT_FALSE(shown("PanelSettings"));
  tap("ButtonSettings");
  EXPECT_TRUE(shown("PanelSettings"));
  EXPECT_EQ(text("TextSettingsTitle"), "SETTINGS");
  struct Row {
    const char* button;
    const char* label;
    const char* before;
    const char* after;
    const char* key;
    int stored;
  };
  const Row rows[] = {
      {"ButtonMusic", "TextMusic", "MUSIC: ON", "MUSIC: OFF", "MUSICON", 0},
      {"ButtonEffects", "TextEffects", "SOUND EFFECTS: ON", "SOUND EFFECTS: OFF", "EFFECTSON", 0},
      {"ButtonMotion", "TextMotion", "REDUCE MOTION: OFF", "REDUCE MOTION: ON", "REDUCEDMOTION", 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.button);
    EXPECT_EQ(text(r.label), r.before);
    tap(r.button);
    EXPECT_EQ(text(r.label), r.after);
    EXPECT_EQ(store_.getInt(r.key, -1), r.stored);
  }
  EXPECT_FALSE(audio_.musicOn);
  EXPECT_FALSE(audio_.effectsOn);
  EXPECT_EQ(audio_.volume, 1.0f) << "the sound switch, the master, is left as it was";
  tap("ButtonSettingsClose");
  EXPECT_FALSE(shown("PanelSettings"));

  relaunch();
  EXPECT_FALSE(audio_.musicOn) << "the stored choices are applied at the menu's first frame";
  EXPECT_FALSE(audio_.effectsOn);
  tap("ButtonSettings");
  for (const Row& r : rows) EXPECT_EQ(text(r.label), r.after) << r.button;
  tap("ButtonMusic");
  EXPECT_TRUE(audio_.musicOn);
  EXPECT_EQ(store_.getInt("MUSICON", -1), 1);
}

TEST_F(SettingsPanelTest, TheLanguageRowCyclesAndEveryTextFollowsAtOnce) {
  openMenu();  // an English device
  tap("ButtonSettings");
  EXPECT_EQ(text("TextLanguage"), "LANGUAGE: SYSTEM");
  tap("ButtonLanguage");
  EXPECT_EQ(storedText("LANGUAGE"), "en");
  EXPECT_EQ(text("TextLanguage"), "LANGUAGE: ENGLISH");
  tap("ButtonLanguage");
  EXPECT_EQ(storedText("LANGUAGE"), "tr");
  // This panel, the menu's binders (shown or not) and the place label, all at once.
  const std::pair<const char*, const char*> turkish[] = {
      {"TextLanguage", "DİL: TÜRKÇE"},   {"TextSettingsTitle", "AYARLAR"}, {"TextMusic", "MÜZİK: AÇIK"},
      {"TextEffects", "SES EFEKTLERİ: AÇIK"}, {"TextMotion", "HAREKETİ AZALT: KAPALI"},
      {"TextSettingsClose", "KAPAT"},    {"TextRateButton", "BIZI OYLA"},  {"TextLoading", "YUKLENIYOR."},
      {"TextProgress", "SORU 1 / 1000"},
  };
  for (const auto& [object, words] : turkish) EXPECT_EQ(text(object), words) << object;
  EXPECT_EQ(screens::storeNoticeText("market://x", true).rfind("Bu cihazda mağaza", 0), 0u) << "the store notice too";
  // Then every other listed language, each by its own name.
  tap("ButtonLanguage");
  EXPECT_EQ(storedText("LANGUAGE"), "es");
  EXPECT_EQ(text("TextLanguage"), "IDIOMA: ESPAÑOL");
  EXPECT_EQ(text("TextProgress"), "PREGUNTA 1 / 1000");
  tap("ButtonLanguage");
  EXPECT_EQ(storedText("LANGUAGE"), "system");
  EXPECT_EQ(text("TextLanguage"), "LANGUAGE: SYSTEM");
  EXPECT_EQ(text("TextRateButton"), "RATE US");

  // The setting beats the system: English on a Turkish device, Turkish on an English one.
  device_.language = kLanguageTurkish;
  store_.texts["LANGUAGE"] = "en";
  relaunch();
  EXPECT_EQ(text("TextProgress"), "QUESTION 1 / 1000");
  store_.texts["LANGUAGE"] = "system";
  relaunch();
  EXPECT_EQ(text("TextProgress"), "SORU 1 / 1000");
}

// Calm motion holds the decorations' pictures still, the ball at rest on the bell, while their
// bodies move on unseen exactly as without it: every bump, and its sound, comes as it would.
TEST_F(SettingsPanelTest, CalmMotionHoldsThePicturesStillWhileTheBodiesMoveOn) {
  auto where = [&](const char* name) { return object(name)->position(); };
  // The bodies' path without calm motion, frame by frame, from a launch that starts at the same
  // point of the physics' fixed-step grid as the calm one below (126 frames later: 105 steps).
  openMenu();
  relaunch();
  std::vector<float> ballPath, moverPath;
  for (int f = 0; f < 120; ++f) {
    frames(1);
    ballPath.push_back(where("BALL_1").y);
    moverPath.push_back(where("DecoMover").x);
    EXPECT_EQ(where("DecoBall").y, ballPath.back()) << "the picture is where its body is";
    EXPECT_EQ(where("DecoMoverPicture").x, moverPath.back());
  }

  frames(4);
  store_.ints["REDUCEDMOTION"] = 1;
  relaunch();
  const core::Vec3 ball = where("DecoBall"), mover = where("DecoMoverPicture");
  EXPECT_TRUE(shown("DecoBall")) << "the ball is drawn";
  for (int f = 0; f < 120; ++f) {
    frames(1);
    ASSERT_EQ(where("BALL_1").y, ballPath[f]) << "frame " << f << ": the body falls as ever";
    ASSERT_EQ(where("DecoMover").x, moverPath[f]) << "frame " << f;
    ASSERT_EQ(where("DecoBall").y, ball.y) << "frame " << f << ": its picture holds still";
    ASSERT_EQ(where("DecoMoverPicture").x, mover.x) << "frame " << f;
  }
  EXPECT_GT(where("DecoBall").y, where("DecoMoverPicture").y) << "at rest on the bell (y is up)";

  tap("ButtonSettings");
  tap("ButtonMotion");
  frames(1);
  EXPECT_EQ(where("DecoMoverPicture").x, where("DecoMover").x) << "switched off: the pictures follow again";
  EXPECT_EQ(where("DecoBall").y, where("BALL_1").y);
  tap("ButtonMotion");
  EXPECT_EQ(where("DecoMoverPicture").x, mover.x) << "switched on: back at their places";
  EXPECT_EQ(where("DecoBall").y, ball.y);
}

TEST_F(SettingsPanelTest, StoredValuesNeverWrittenReadAsTheDefaults) {
  openMenu();
  store_.ints["MUSICON"] = 5;
  store_.ints["EFFECTSON"] = -1;
  store_.ints["REDUCEDMOTION"] = 2;
  EXPECT_TRUE(progress::musicOn());
  EXPECT_TRUE(progress::effectsOn());
  EXPECT_FALSE(progress::reducedMotion());
}

// What stores hold from before there were catalogues ("system", "en", "tr") means what it meant;
// a listed code is that language; anything else, a code the game does not list among it, is the
// system's (a Turkish device here), and the panel shows it as such.
TEST_F(SettingsPanelTest, StoredLanguagesMeanWhatTheyMeantAndAnUnlistedOneIsTheSystems) {
  device_.language = kLanguageTurkish;
  const std::pair<const char*, const char*> cases[] = {
      {"system", "tr"}, {"en", "en"}, {"tr", "tr"}, {"es", "es"},
      {"TR", "tr"},     {"fr", "tr"}, {"", "tr"},   {"es_ES", "tr"},
  };
  openMenu();
  for (const auto& [stored, language] : cases) {
    store_.texts["LANGUAGE"] = stored;
    EXPECT_EQ(localization::chosenLanguage(), language) << "'" << stored << "'";
  }
  store_.texts["LANGUAGE"] = "fr";
  tap("ButtonSettings");
  EXPECT_EQ(text("TextLanguage"), "DİL: SİSTEM");
  tap("ButtonLanguage");
  EXPECT_EQ(storedText("LANGUAGE"), "en") << "the row goes on from the system's";
}

TEST_F(SettingsPanelTest, TheMenuSaysTheQuestionTheGameOpensAt) {
  const std::pair<int, const char*> cases[] = {
      {0, "QUESTION 1 / 1000"}, {37, "QUESTION 38 / 1000"}, {999, "QUESTION 1000 / 1000"},
      // Past the last (a win not yet seen) the game opens on the winner, the last question's place.
      {1000, "QUESTION 1000 / 1000"}, {-4, "QUESTION 1 / 1000"},
  };
  openMenu();
  for (const auto& [checkpoint, label] : cases) {
    store_.ints["GAMECHECKPOINT"] = checkpoint;
    relaunch();
    EXPECT_EQ(text("TextProgress"), label) << checkpoint;
  }
}

}  // namespace
}  // namespace screens_test
