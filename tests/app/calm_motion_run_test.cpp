// Calm motion through whole runs: the same play with and without it has the same moments
// (every wait, sound, verdict, save and report at the same time), and with it nothing on the
// game screen flashes: no more than three changes of look in any second.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/sqlite/sqlite_store.h"
#include "tests/app/headless_run.h"

namespace app_test {
namespace {

// A data directory whose store holds the given keys, calm motion among them or not.
void seedStore(const TempDir& data, bool calm, int checkpoint = 0) {
  auto store = platform_sqlite::SqliteStore::open(data / "progress.db");
  store->setInt("REDUCEDMOTION", calm ? 1 : 0);
  store->setInt("GAMECHECKPOINT", checkpoint);
  store->setInt("GAMEOPENCOUNT", 5);
  store->setInt("RATEUS", 1);  // no rate prompt in the way
  store->save();
}

// The decorations' contacts and sounds from the menu's load on, with their times.
std::vector<std::string> menuSounds(const RunResult& r) {
  std::vector<std::string> out;
  bool menu = false;
  for (const auto& l : r.trace) {
    menu = menu || (l.kind == "scene" && l.text == "1");
    if (menu && (l.kind == "contact" || l.kind == "sound")) out.push_back(l.time + " " + l.kind + " " + l.text);
  }
  return out;
}

// Whether an object is shown in the run's last dump, and its sprite.
std::pair<bool, std::string> lastSeen(const RunResult& r, const std::string& name) {
  const auto dumps = r.of("dump");
  if (dumps.empty()) return {};
  const nlohmann::json doc = nlohmann::json::parse(dumps.back());
  for (const auto& o : doc.at("objects"))
    if (o.at("name") == name) return {o.at("shown").get<bool>(), o.value("sprite", "")};
  return {};
}

// Calm motion holds the menu's pictures still but keeps every sound of its decorations: the ball
// is drawn, and its bumps against the ground and the bell sound at the very moments they do
// without calm motion. (The ball was hidden, and the bell held still: the menu was silent.)
TEST(CalmMotionRun, TheMenusBallIsDrawnAndEveryDecorationSoundsAsWithoutIt) {
  std::vector<std::string> sounds[2];
  for (const bool calm : {false, true}) {
    SCOPED_TRACE(calm ? "calm" : "ordinary");
    TempDir data;
    seedStore(data, calm);
    RunResult r = runGame("--headless --seed 3 --data-dir " + data.str(), "advance 12\ndump\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    sounds[calm] = menuSounds(r);
    EXPECT_EQ(lastSeen(r, "DecoBall"), std::make_pair(true, std::string("ball"))) << "the ball is drawn";
  }
  ASSERT_GE(sounds[0].size(), 6u) << "the ball bumps the ground and the bell";
  EXPECT_EQ(sounds[1], sounds[0]);
}

// The winner's confetti does not rain with calm motion; the celebration's sound and the panel are
// as ever.
TEST(CalmMotionRun, TheWinnersConfettiDoesNotRain) {
  for (const bool calm : {false, true}) {
    SCOPED_TRACE(calm ? "calm" : "ordinary");
    TempDir data;
    seedStore(data, calm, 1000);
    RunResult r = runGame("--headless --data-dir " + data.str(), "advance 2.2\ntap ButtonStart\nadvance 6\ndump\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_NE(r.find("active", "PanelWinner 1"), -1);
    int confettiContacts = 0;
    for (const std::string& c : r.of("contact")) confettiContacts += c.find("Confetti") != std::string::npos;
    EXPECT_EQ(confettiContacts > 0, !calm);
    EXPECT_EQ(lastSeen(r, "Confetti1").first, !calm);
    EXPECT_EQ(lastSeen(r, "WinnerBall1").first, true);
    EXPECT_NE(r.find("sound", "3"), -1) << "the winner sound";
  }
}

// A hint, a right answer, the next question and a wrong one, on a seeded run; calm motion is
// switched on the settings panel first, or the panel is only opened and closed.
RunResult play(bool calm) {
  TempDir data;
  return runGame("--headless --seed 5 --data-dir " + data.str(),
                 std::string("advance 2.2\ntap ButtonSettings\n") + (calm ? "tap ButtonMotion\n" : "") +
                     "tap ButtonSettingsClose\ntap ButtonStart\nadvance 1.2\n"
                     "tap ButtonHint\nad earn\nad close\nadvance 2\n"
                     "answer right\nadvance 1.5\ntap ButtonNext\nadvance 1.2\n"
                     "answer wrong\nadvance 3\nstore GAMECHECKPOINT\n");
}

// The game screen's trace from its load on, without the looks.
std::vector<std::string> moments(const RunResult& r) {
  std::vector<std::string> out;
  bool game = false;
  for (const auto& l : r.trace) {
    game = game || (l.kind == "scene" && l.text == "2");
    if (game && l.kind != "sprite") out.push_back(l.time + " " + l.kind + " " + l.text);
  }
  return out;
}

// The most moments within any second of the game screen at which some look changed (looks that
// change together, as at a verdict, make one moment): a flash is two of them.
int mostChangesInASecond(const RunResult& r, double* at) {
  std::vector<double> times;
  bool game = false;
  for (const auto& l : r.trace) {
    game = game || (l.kind == "scene" && l.text == "2");
    if (game && l.kind == "sprite" && (times.empty() || times.back() != std::stod(l.time))) times.push_back(std::stod(l.time));
  }
  int most = 0;
  for (std::size_t i = 0; i < times.size(); ++i) {
    int n = 0;
    for (std::size_t j = i; j < times.size() && times[j] < times[i] + 1.0 - 1e-9; ++j) ++n;
    if (n > most) {
      most = n;
      *at = times[i];
    }
  }
  return most;
}

TEST(CalmMotionRun, TheMomentsStayAndNothingFlashesMoreThanThreeTimesASecond) {
  const RunResult normal = play(false), calm = play(true);
  ASSERT_EQ(normal.exitCode, 0) << normal.err;
  ASSERT_EQ(calm.exitCode, 0) << calm.err;
  ASSERT_NE(calm.find("store", "REDUCEDMOTION=1"), -1);
  const auto a = moments(normal), b = moments(calm);
  ASSERT_GT(a.size(), 60u);
  EXPECT_EQ(a, b);
  EXPECT_EQ(calm.value("GAMECHECKPOINT"), "1");

  // Three changes at most in any second: not even two whole flashes.
  double at = 0;
  EXPECT_LE(mostChangesInASecond(calm, &at), 3) << "from " << at;
  EXPECT_GT(mostChangesInASecond(normal, &at), 6) << "the ordinary reveal alternates ten times a second";

  // Each tapped answer holds the highlight from the tap to its verdict, 1.2 s later.
  int answers = 0;
  for (std::size_t i = 0; i < calm.trace.size(); ++i) {
    const TraceLine& t = calm.trace[i];
    if (t.kind != "tap" || t.text.rfind("Answer", 0) != 0) continue;
    ++answers;
    std::vector<std::string> looks;
    for (std::size_t j = i + 1; j < calm.trace.size() && looks.size() < 2; ++j)
      if (calm.trace[j].kind == "sprite" && calm.trace[j].text.rfind(t.text + " ", 0) == 0)
        looks.push_back(calm.trace[j].time + " " + calm.trace[j].text.substr(t.text.size() + 1));
    const double tapped = std::stod(t.time);
    char highlight[32], verdict[32];
    std::snprintf(highlight, sizeof highlight, "%.3f button_highlight", tapped);
    std::snprintf(verdict, sizeof verdict, "%.3f ", tapped + 1.2);
    ASSERT_EQ(looks.size(), 2u) << t.text;
    EXPECT_EQ(looks[0], highlight);
    EXPECT_EQ(looks[1].rfind(verdict, 0), 0u) << looks[1];
  }
  EXPECT_EQ(answers, 2);
}

}  // namespace
}  // namespace app_test
