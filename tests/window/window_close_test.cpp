// Window launches on a private Xvfb (skipped where Xvfb or xdotool is missing): the window taken
// away from outside, the way a display does it (destroyed or killed by another program, or the X
// server ending) ends the game with exit code 0 and keeps its progress. The server ends when its
// last client leaves (-terminate), so a display probe that lets go before the window connects
// fails every launch, not one in twenty. A sound device that cannot open is one line of ours,
// with none of the sound library's own. How the window draws is found without starting OpenGL
// where it can be.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "core/trace.h"
#include "platform/sdl/gl_verdict.h"
#include "platform/sdl/window.h"
#include "tests/app/headless_run.h"

namespace app_test {
namespace {

bool have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Waits for a child to end; -1 when it is still running after `seconds` (it is then killed).
int waitFor(pid_t pid, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Whether the child still runs; an ended one is left for waitFor to collect.
bool running(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

// An X server of the test's own, on a display number it picks itself.
class Xvfb {
 public:
  // terminate: the server ends when its last client leaves (-terminate).
  explicit Xvfb(bool terminate) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, 1);
      dup2(devnull, 2);
      const std::string fd = std::to_string(fds[1]);
      if (terminate)
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-terminate", "-nolisten", "tcp", "-screen", "0",
               "800x1000x24", nullptr);
      else  // -noreset: a server resets when its last client leaves, and one that connects
            // while it does (a second window soon after the first, on a busy machine) is refused
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp", "-screen", "0", "800x1000x24",
               nullptr);
      _exit(127);
    }
    close(fds[1]);
    // The server's readiness line: its display number, then a line end, written in two writes.
    // The whole line is read before the pipe closes: a server whose second write finds the pipe
    // closed ends at once ("Cannot write display number"), and the game then finds no display.
    std::string line;
    char c;
    while (line.size() < 16 && read(fds[0], &c, 1) == 1 && c != '\n') line += c;
    close(fds[0]);
    if (!line.empty()) display_ = ":" + line;
    // Listening shows in /proc/net/unix as well, with no client needed.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!display_.empty() && !listening() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~Xvfb() { stop(); }
  void stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitFor(pid_, 5);
      pid_ = -1;
    }
  }
  const std::string& display() const { return display_; }

 private:
  bool listening() const {
    std::ifstream unix("/proc/net/unix");
    const std::string socket = "/tmp/.X11-unix/X" + display_.substr(1);
    for (std::string line; std::getline(unix, line);) {
      // Num RefCount Protocol Flags Type St Inode Path: a listening socket has flag 00010000.
      if (line.size() < socket.size() || line.compare(line.size() - socket.size(), socket.size(), socket) != 0)
        continue;
      std::istringstream fields(line);
      std::string num, refs, protocol, flags;
      fields >> num >> refs >> protocol >> flags;
      if (flags == "00010000") return true;
    }
    return false;
  }

  pid_t pid_ = -1;
  std::string display_;
};

struct Closing {
  const char* how;
  bool killServer;  // else: the xdotool command that takes the window
};

TEST(WindowClose, TheWindowTakenAwayFromOutsideEndsTheGameWithExitCodeZero) {
  if (!have("Xvfb") || !have("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
  for (const Closing& c :
       {Closing{"windowkill", false}, Closing{"windowclose", false}, Closing{"the X server ends", true}}) {
    {
      // The last case's server ends with its last client, so a probe that let go of the display
      // before the window took it would fail that launch every time.
      Xvfb x(c.killServer);
      ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
      TempDir data, io;
      const pid_t game = fork();
      ASSERT_GE(game, 0);
      if (game == 0) {
        setenv("DISPLAY", x.display().c_str(), 1);
        // A device that is nowhere, whatever the machine has: ALSA complains about it at length.
        setenv("SDL_AUDIODRIVER", "alsa", 1);
        setenv("AUDIODEV", "pq_no_such_device", 1);
        const int err = open((io / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, 2);
        execl(PQ_BINARY, PQ_BINARY, "--data-dir", data.str().c_str(), nullptr);
        _exit(127);
      }
      const std::string env = "DISPLAY=" + x.display() + " ";
      // Only once the game holds its connection may another client come and go: with -terminate
      // the server would end as the first passer-by leaves. Its sound line follows the first
      // frame: that line says the game is ready, and a game that ends before it fails the case
      // (no second launch hides a game that cannot take a fresh display).
      const auto shown = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (readFile(io / "err.txt").find("AUDIO: ") == std::string::npos &&
             std::chrono::steady_clock::now() < shown && running(game))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ASSERT_TRUE(running(game)) << c.how << " on " << x.display() << ": the game ended before its first frame: "
                                 << readFile(io / "err.txt");
      const int found =
          std::system((env + "timeout 20 xdotool search --sync --name 'Pitch Quiz' >" + (io / "wid.txt")).c_str());
      ASSERT_EQ(found, 0) << c.how << ": the window never showed; " << readFile(io / "err.txt");
      if (c.killServer) {
        x.stop();
      } else {
        const std::string wid = readFile(io / "wid.txt").substr(0, readFile(io / "wid.txt").find('\n'));
        // The window shows the game's own icon (the logo at 64 px), not the desktop's default.
        if (c.how == std::string("windowkill") && have("xprop")) {
          std::system((env + "xprop -id " + wid + " _NET_WM_ICON >" + (io / "icon.txt")).c_str());
          EXPECT_NE(readFile(io / "icon.txt").find("Icon (64 x 64)"), std::string::npos) << readFile(io / "icon.txt");
        }
        ASSERT_EQ(std::system((env + "xdotool " + c.how + " " + wid).c_str()), 0) << c.how;
      }
      const int code = waitFor(game, 30);
      const std::string err = readFile(io / "err.txt");
      EXPECT_EQ(code, 0) << c.how << ": " << err;
      EXPECT_EQ(err.find("X Error"), std::string::npos) << c.how << ": " << err;
      EXPECT_EQ(err.find("ALSA lib"), std::string::npos) << c.how << ": " << err;
      int audioLines = 0;
      for (std::size_t at = err.find("AUDIO: "); at != std::string::npos; at = err.find("AUDIO: ", at + 1))
        ++audioLines;
      EXPECT_EQ(audioLines, 1) << c.how << ": " << err;
      EXPECT_NE(err.find("the display "), std::string::npos) << c.how << ": " << err;
      RunResult after = runGame("--headless --data-dir " + data.str(), "store GAMEOPENCOUNT\n");
      EXPECT_EQ(after.value("GAMEOPENCOUNT"), "2") << c.how << ": the window's launch was counted and kept";
    }
  }
}

// Starts the windowed game on the display with `args`, its standard error into `errFile`.
pid_t startWindow(const std::string& display, const std::string& errFile, const std::vector<std::string>& args) {
  const pid_t game = fork();
  if (game == 0) {
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    setenv("AUDIODEV", "pq_no_such_device", 1);
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, 2);
    std::vector<char*> argv{const_cast<char*>(PQ_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(PQ_BINARY, argv.data());
    _exit(127);
  }
  return game;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// A window start says only what a player needs (here: no sound), every line ours; --verbose
// adds the development traces, --quiet leaves only errors.
TEST(WindowLog, AWindowStartSaysWhatThePlayerNeedsAndMoreOnlyWhenAsked) {
  if (!have("Xvfb") || !have("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
  Xvfb x(false);
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  const std::string env = "DISPLAY=" + x.display() + " ";
  std::map<std::string, std::vector<std::string>> said;
  for (const char* level : {"", "--verbose", "--quiet"}) {
    TempDir data, io;
    std::vector<std::string> args{"--data-dir", data.str()};
    if (*level) args.push_back(level);
    const pid_t game = startWindow(x.display(), io / "err.txt", args);
    ASSERT_EQ(std::system((env + "timeout 20 xdotool search --sync --name 'Pitch Quiz' >" + (io / "wid.txt")).c_str()), 0);
    // The menu is up (with its binder lines and the sign-in) after the 2 s splash.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    const std::string wid = readFile(io / "wid.txt").substr(0, readFile(io / "wid.txt").find('\n'));
    ASSERT_EQ(std::system((env + "xdotool windowclose " + wid).c_str()), 0);
    EXPECT_EQ(waitFor(game, 30), 0) << level;
    said[level] = lines(readFile(io / "err.txt"));
    for (const std::string& l : said[level]) EXPECT_THAT(l, ::testing::StartsWith("pitchquiz: ")) << level;
  }
  using ::testing::Contains;
  using ::testing::HasSubstr;
  using ::testing::Not;
  EXPECT_THAT(said[""], Contains(HasSubstr("pitchquiz: AUDIO: no sound")));
  EXPECT_THAT(said[""], Not(Contains(HasSubstr("SS! "))));
  EXPECT_THAT(said[""], Not(Contains(HasSubstr("Authentication successful"))));
  EXPECT_THAT(said["--verbose"], Not(Contains(HasSubstr("SS! ex: ")))) << "every text binder's row is written";
  EXPECT_THAT(said["--verbose"], Contains("pitchquiz: Authentication successful"));
  EXPECT_THAT(said["--verbose"], Contains(HasSubstr("pitchquiz: AUDIO: no sound")));
  EXPECT_THAT(said["--quiet"], ::testing::IsEmpty());
}

// A hang-up (the terminal the game was started from closed) closes the game as a quit does: exit
// code 0 and the window's place kept. It killed the game (129) with the place lost.
TEST(WindowLog, AHangUpClosesTheGameAsAQuitDoes) {
  if (!have("Xvfb") || !have("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
  Xvfb x(false);
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  const std::string env = "DISPLAY=" + x.display() + " ";
  TempDir data, io;
  const pid_t game = startWindow(x.display(), io / "err.txt", {"--data-dir", data.str()});
  ASSERT_EQ(std::system((env + "timeout 20 xdotool search --sync --name 'Pitch Quiz' >" + (io / "wid.txt")).c_str()), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_EQ(kill(game, SIGHUP), 0);
  EXPECT_EQ(waitFor(game, 30), 0) << readFile(io / "err.txt");
  EXPECT_THAT(readFile(data / "window.txt"), ::testing::HasSubstr("\nwidth ")) << "the window's place is kept";
}

// What the window says as it closes reaches standard error: here that its place cannot be kept,
// a folder standing where window.txt belongs.
TEST(WindowLog, WhatTheClosingWindowSaysIsHeard) {
  if (!have("Xvfb") || !have("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
  Xvfb x(false);
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  const std::string env = "DISPLAY=" + x.display() + " ";
  TempDir data, io;
  std::filesystem::create_directories(data.path() / "window.txt" / "inside");
  const pid_t game = startWindow(x.display(), io / "err.txt", {"--data-dir", data.str()});
  ASSERT_EQ(std::system((env + "timeout 20 xdotool search --sync --name 'Pitch Quiz' >" + (io / "wid.txt")).c_str()), 0);
  // A quit (as the desktop's close asks for it), not a window destroyed from outside.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_EQ(kill(game, SIGTERM), 0);
  EXPECT_EQ(waitFor(game, 30), 0);
  const std::vector<std::string> said = lines(readFile(io / "err.txt"));
  EXPECT_THAT(said, ::testing::Contains(::testing::HasSubstr(data / "window.txt" + " is not a regular file")));
  EXPECT_THAT(said, ::testing::Contains("pitchquiz: the window's place is not kept: cannot replace " + (data / "window.txt") +
                                        " (Is a directory)"));
}

// A second window on a data directory another copy plays says so in its window and on standard
// error, and ends with 75 once closed; the first copy's folder is left as it was.
TEST(WindowLog, ASecondCopySaysSoInItsWindow) {
  if (!have("Xvfb") || !have("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
  Xvfb x(false);
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  const std::string env = "DISPLAY=" + x.display() + " ";
  TempDir data, io;
  RunningCopy first(data.str());
  ASSERT_TRUE(first.send("advance 1\nstore GAMEOPENCOUNT\n", "value GAMEOPENCOUNT"));
  const pid_t second = startWindow(x.display(), io / "err.txt", {"--data-dir", data.str()});
  ASSERT_EQ(std::system((env + "timeout 20 xdotool search --sync --name 'Pitch Quiz' >" + (io / "wid.txt")).c_str()), 0);
  EXPECT_TRUE(running(second)) << "the message stays up until the player closes it";
  const std::string wid = readFile(io / "wid.txt").substr(0, readFile(io / "wid.txt").find('\n'));
  ASSERT_EQ(std::system((env + "xdotool windowclose " + wid).c_str()), 0);
  EXPECT_EQ(waitFor(second, 30), 75);
  EXPECT_THAT(readFile(io / "err.txt"),
              ::testing::StartsWith("pitchquiz: the game is already running on the data directory " + data.str()));
  ASSERT_EQ(first.finish(), 0);
  RunResult after = runGame("--headless --data-dir " + data.str(), "store GAMEOPENCOUNT\n");
  EXPECT_EQ(after.value("GAMEOPENCOUNT"), "2") << "only the first copy's launch was counted";
}

// Where the machine has no GPU device, the game's window starts no OpenGL at all: neither Mesa's
// GL libraries nor LLVM are mapped while it shows the splash, and no verdict had to be kept.
// The window's icon is decoded by the game's own PNG reader: no picture codec is mapped either.
TEST(WindowRenderer, WithNoGpuDeviceTheWindowStartsNoOpenGl) {
  if (!have("Xvfb") || !have("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
  if (platform_sdl::gpuDevicePresent("/dev")) GTEST_SKIP() << "this machine has a GPU device: OpenGL is asked";
  Xvfb x(false);
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  const std::string env = "DISPLAY=" + x.display() + " ";
  TempDir data, io;
  const pid_t game = startWindow(x.display(), io / "err.txt", {"--data-dir", data.str(), "--verbose"});
  ASSERT_EQ(std::system((env + "timeout 20 xdotool search --sync --name 'Pitch Quiz' >" + (io / "wid.txt")).c_str()), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the window is drawn into by now
  const std::string maps = readFile("/proc/" + std::to_string(game) + "/maps");
  ASSERT_NE(maps.find("libSDL2"), std::string::npos) << "the game's maps were not read";
  for (const char* gl : {"libGLX_mesa", "libGL.so", "swrast_dri", "libLLVM", "libgallium"})
    EXPECT_EQ(maps.find(gl), std::string::npos) << gl << " is mapped";
  // Nor are the picture codecs, which only a shot written to a file needs.
  for (const char* codec : {"libSDL2_image", "libtiff", "libwebp", "libjpeg"})
    EXPECT_EQ(maps.find(codec), std::string::npos) << codec << " is mapped";
  const std::string wid = readFile(io / "wid.txt").substr(0, readFile(io / "wid.txt").find('\n'));
  ASSERT_EQ(std::system((env + "xdotool windowclose " + wid).c_str()), 0);
  EXPECT_EQ(waitFor(game, 30), 0);
  EXPECT_THAT(readFile(io / "err.txt"), ::testing::HasSubstr("SDL: no GPU device here"));
  EXPECT_FALSE(std::filesystem::exists(data / "renderer.txt"));
}

// With a GPU device (one of the test's own), OpenGL is started once on a display where it draws on
// the CPU (Xvfb's is always Mesa's software rasteriser), found to, and the verdict is kept: the
// next window draws on its surface without starting it.
TEST(WindowRenderer, AFoundCpuRasteriserIsKeptForTheNextStart) {
  if (!have("Xvfb")) GTEST_SKIP() << "needs Xvfb";
  Xvfb x(false);
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  TempDir data, devices;
  std::filesystem::create_directories(devices.path() / "dri");
  std::ofstream(devices / "dri/renderD128") << "";
  setenv("DISPLAY", x.display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  unsetenv("SDL_RENDER_DRIVER");
  const auto open = [&] {
    std::string said;
    core::setTraceSink([&](std::string_view kind, std::string_view text) {
      if (kind == "log" && text.starts_with("SDL: ")) said += std::string(text) + "\n";
    });
    {
      platform_sdl::Window window(data / "window.txt", data / "renderer.txt", devices.str());
      EXPECT_TRUE(window.softwareRendering()) << said;
    }
    core::setTraceSink({});
    return said;
  };
  const std::string first = open();
  EXPECT_THAT(first, ::testing::HasSubstr("SDL: OpenGL draws on the CPU here ("));
  EXPECT_THAT(readFile(data / "renderer.txt"), ::testing::HasSubstr("\nrenderer "));
  const std::string second = open();
  EXPECT_THAT(second, ::testing::HasSubstr("at an earlier start ("));
  EXPECT_THAT(second, ::testing::HasSubstr("OpenGL not started"));
  unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
}  // namespace app_test
