// Calm motion through whole runs: the same play with and without it has the same moments
// (every wait, sound, verdict, save and report at the same time), and with it nothing on the
// game screen flashes: no more than three changes of look in any second.
#include <gtest/gtest.h>


#include "tests/app/headless_run.h"

namespace app_test {
namespace {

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
