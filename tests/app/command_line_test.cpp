// The command line: --version, --help with a line for every option, and one exit code (64) for
// every wrong command line, each said in one line that starts with the program's name.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
                             "--scenes DIR", "--check-content DIR", "--export-events", "--seed N", "--lang tr|en",
                             "--offline"}) {
    const std::string line = std::string(option) + " ";
    EXPECT_NE(help.out.find(line), std::string::npos) << option << " is missing from\n" << help.out;
  }
  EXPECT_NE(help.out.find("64 the command line is wrong"), std::string::npos) << help.out;
}

TEST(CommandLine, AWrongCommandLineEndsWithExitCode64AndSaysWhyInOneLine) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"--bogus", "--bogus"},
      {"--lang fr", "fr"},
      {"--seed soon", "soon"},
      {"--data-dir", "--data-dir"},
      {"--script x.txt", "--script works only with --headless"},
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

}  // namespace
}  // namespace app_test
