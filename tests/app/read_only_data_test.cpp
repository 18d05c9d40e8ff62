// A data directory the game may read but not write: it plays from the stored progress, says once
// that progress will not be saved, logs each save that fails, and leaves the files as they were.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/app/headless_run.h"

namespace app_test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// Root writes through any file mode, so as root the folder is bind-mounted read-only in a mount
// namespace of the game's own (gone when it ends); otherwise the modes are taken away.
class ReadOnlyDir {
 public:
  explicit ReadOnlyDir(const TempDir& dir) : dir_(dir) {
    if (geteuid() == 0) {
      std::ofstream(tools_ / "ro.sh") << "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" || exit 97\n"
                                         "shift\nexec \"$@\"\n";
      launcher_ = "unshare -m sh " + (tools_ / "ro.sh") + " " + dir.str();
    } else {
      for (auto& e : std::filesystem::directory_iterator(dir.path())) chmod(e.path().c_str(), 0444);
      chmod(dir.path().c_str(), 0555);
    }
  }
  ~ReadOnlyDir() { chmod(dir_.path().c_str(), 0700); }
  const std::string& launcher() const { return launcher_; }

 private:
  const TempDir& dir_;
  TempDir tools_;
  std::string launcher_;
};

std::map<std::string, std::string> contents(const TempDir& dir) {
  std::map<std::string, std::string> out;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) out[e.path().filename()] = readFile(e.path());
  return out;
}

TEST(ReadOnlyData, TheGamePlaysFromTheStoredProgressAndSavesNothing) {
  TempDir data;
  const std::string script = "store GAMEQQ_999\nstore GAMEOPENCOUNT\nadvance 3\n";
  RunResult first = runGame("--headless --data-dir " + data.str(), script);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  ASSERT_EQ(first.value("GAMEOPENCOUNT"), "1");
  const auto before = contents(data);
  ASSERT_TRUE(before.count("progress.db") && before.count("services.db") && before.count("analytics.db"));

  if (::geteuid() == 0) {
    const std::string why = whyNoMountNamespace();
    if (!why.empty()) GTEST_SKIP() << "root writes through any file mode and " << why;
  }
  ReadOnlyDir readOnly(data);
  RunResult second = runGame("--headless --data-dir " + data.str(), script, readOnly.launcher());
  if (second.exitCode == 97) GTEST_SKIP() << "cannot mount a read-only folder here: " << second.err;
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(second.value("GAMEQQ_999"), first.value("GAMEQQ_999")) << "the stored order is played";
  EXPECT_EQ(second.value("GAMEOPENCOUNT"), "1") << "the launch could not be counted";
  EXPECT_THAT(second.of("store"), ::testing::IsEmpty()) << "no write is reported as done";

  const auto logs = second.of("log");
  int notSaved = 0;
  for (auto& l : logs) notSaved += l.find("progress will not be saved") != std::string::npos;
  EXPECT_EQ(notSaved, 1) << "said once";
  EXPECT_THAT(logs, Contains(HasSubstr("store: " + data.str() + "/progress.db cannot be written (")));
  EXPECT_THAT(logs, Contains("store: could not save GAMEOPENCOUNT: attempt to write a readonly database"));
  EXPECT_EQ(contents(data), before) << "nothing in the folder changed";
}

}  // namespace
}  // namespace app_test
