// The command line: --version, --help with a line for every option, and one exit code (64) for
// every wrong command line, each said in one line that starts with the program's name.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <optional>

#include "app/options.h"
#include "build_settings.h"
#include "tests/app/headless_run.h"

namespace app_test {
namespace {

using ::testing::StartsWith;

TEST(CommandLine, VersionAndHelp) {
  RunResult version = runGame("--version");
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, std::string("pitchquiz ") + build_settings::appVersion + "\n");

  RunResult help = runGame("--help");
  EXPECT_EQ(help.exitCode, 0);
  for (const char* option : {"--help", "--version", "--headless", "--script FILE", "--data-dir DIR", "--content DIR",
                             "--scenes DIR", "--check-content DIR", "--export-events", "--seed N", "--lang en|tr|es",
                             "--offline", "--verbose", "--quiet"}) {
    const std::string line = std::string(option) + " ";
    EXPECT_NE(help.out.find(line), std::string::npos) << option << " is missing from\n" << help.out;
  }
  EXPECT_NE(help.out.find("64 the command line is wrong"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("75 the game is already running on the data directory"), std::string::npos) << help.out;
}

TEST(CommandLine, TheLargestSeedIsASeedOfItsOwn) {
  const std::string script = "store GAMEQQ_999\n";
  std::map<std::string, std::string> orders;
  for (const char* seed : {"0", "18446744073709551615", "18446744073709551614"}) {
    TempDir data;
    RunResult r = runGame(std::string("--headless --seed ") + seed + " --data-dir " + data.str(), script);
    ASSERT_EQ(r.exitCode, 0) << seed << ": " << r.err;
    orders[seed] = r.value("GAMEQQ_999");
  }
  EXPECT_NE(orders["18446744073709551615"], orders["18446744073709551614"]);
  EXPECT_NE(orders["18446744073709551615"], orders["0"]);
}

TEST(CommandLine, AWrongCommandLineEndsWithExitCode64AndSaysWhyInOneLine) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"--bogus", "--bogus"},
      {"--lang fr", "--lang: 'fr' is not a language the game speaks; it speaks en, tr, es"},
      {"--seed soon", "soon"},
      {"--data-dir", "--data-dir"},
      {"--script x.txt", "--script works only with --headless"},
      // Each of these used to be taken: an empty folder as the default one, a seed that is no
      // 64-bit number as some other seed, a version asked for beside a wrong option.
      {"--data-dir ''", "--data-dir needs a folder, not an empty name"},
      {"--scenes ''", "--scenes needs a folder"},
      {"--seed -1", "--seed -1: a seed is a whole number from 0 to 18446744073709551615"},
      {"--seed 18446744073709551616", "--seed 18446744073709551616"},
      {"--seed 99999999999999999999999", "--seed 99999999999999999999999"},
      {"--seed 12x", "--seed 12x"},
      {"--version --bogus", "--bogus"},
      {"--help --bogus", "--bogus"},
      {"--verbose --quiet", "--quiet"},
      // Two things to do: the first one in the program's order was done, the other left undone.
      {"--headless --check-content dir", "--headless and --check-content are two things to do: give one"},
      {"--export-events --report x.jsonl", "--export-events and --report are two things to do"},
      {"--make-pack a b c --check-content dir", "--check-content and --make-pack are two things to do"},
      // An empty value after '=' took the next argument for it: a folder named --offline.
      {"--data-dir= --offline", "--data-dir needs a folder, not an empty name"},
      {"--script= x.txt", "--script needs a value after '=', not an empty one"},
      {"--report= x.jsonl", "--report needs a value after '='"},
      // An empty OUT wrote the pack into the current folder.
      {"--make-pack none.csv photos ''", "--make-pack needs a roster, a folder of photos and a folder to write"},
      // An empty folder name is as wrong beside --version either way it is written (the one with
      // a space printed the version); a format with nothing to report in it started the game.
      {"--data-dir '' --version", "--data-dir needs a folder, not an empty name"},
      {"--data-dir= --version", "--data-dir needs a folder, not an empty name"},
      {"--format json", "--format works only with --check-content or --make-pack"},
      {"--format json --offline", "--format works only with --check-content or --make-pack"},
      // A services server the game could not reach as named.
      {"--services 127.0.0.1:8080", "--services 127.0.0.1:8080: a server is http://HOST[:PORT]"},
      {"--services 'http://a b'", "--services http://a b:"},
      {"--services http://", "--services http://:"},
  };
  for (const auto& [args, mentions] : cases) {
    RunResult r = runGame(args);
    EXPECT_EQ(r.exitCode, 64) << args << ": " << r.err;
    EXPECT_THAT(r.err, StartsWith("pitchquiz: ")) << args;
    EXPECT_NE(r.err.find(mentions), std::string::npos) << args << ": " << r.err;
    EXPECT_EQ(r.err.substr(r.err.find('\n') + 1), "Run with --help for more information.\n") << args;
    EXPECT_TRUE(r.out.empty()) << args << ": " << r.out;
  }
}

// Where progress is kept with no --data-dir: never a folder that depends on where the game was
// started from, which a launch from elsewhere would not find.
TEST(CommandLine, TheDataDirIsAFullPathWhateverTheEnvironmentSays) {
  struct Saved {
    const char* name;
    std::optional<std::string> value;
  } saved[] = {{"XDG_DATA_HOME", {}}, {"HOME", {}}};
  for (Saved& s : saved)
    if (const char* v = std::getenv(s.name)) s.value = v;
  const std::string account = getpwuid(getuid())->pw_dir;
  struct Case {
    const char* xdg;   // nullptr: unset
    const char* home;  // nullptr: unset
    std::string expected;
  };
  const Case cases[] = {
      {"/x/data", "/h", "/x/data/pitchquiz"},
      {"relative/data", "/h", "/h/.local/share/pitchquiz"},
      {"", "/h", "/h/.local/share/pitchquiz"},
      {nullptr, nullptr, account + "/.local/share/pitchquiz"},
      {nullptr, "", account + "/.local/share/pitchquiz"},
      {nullptr, "somewhere", account + "/.local/share/pitchquiz"},
  };
  for (const Case& c : cases) {
    c.xdg ? setenv("XDG_DATA_HOME", c.xdg, 1) : unsetenv("XDG_DATA_HOME");
    c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
    EXPECT_EQ(app::defaultDataDir(), c.expected) << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)")
                                                 << " HOME=" << (c.home ? c.home : "(unset)");
  }
  for (const Saved& s : saved) s.value ? setenv(s.name, s.value->c_str(), 1) : unsetenv(s.name);
}

}  // namespace
}  // namespace app_test
