// How the window draws is known without starting OpenGL where it can be: no GPU device, or a
// verdict an earlier start kept for this display. On SDL's dummy driver (no OpenGL at all) the
// window's log says which way it went; tests/window has the real display.
#include "platform/sdl/gl_verdict.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/sdl/window.h"
#include "sdl_fixtures.h"

namespace {

namespace fs = std::filesystem;
using platform_sdl::Window;

// A /dev of the test's own: empty, or with the given entries (dri/renderD128, nvidia0...).
struct FakeDevices {
  sdl_test::TempDir dir;
  explicit FakeDevices(std::initializer_list<const char*> entries = {}) {
    for (const char* entry : entries) {
      fs::create_directories((dir.path() / entry).parent_path());
      std::ofstream(dir.path() / entry) << "";
    }
  }
  std::string str() const { return dir.str(); }
};

TEST(GlVerdict, AGpuDeviceIsARenderNodeACardOrAnNvidiaNode) {
  EXPECT_FALSE(platform_sdl::gpuDevicePresent(FakeDevices().str()));
  EXPECT_FALSE(platform_sdl::gpuDevicePresent(FakeDevices({"dri/by-path/x", "null", "shm/x"}).str()));
  EXPECT_TRUE(platform_sdl::gpuDevicePresent(FakeDevices({"dri/renderD128"}).str()));
  EXPECT_TRUE(platform_sdl::gpuDevicePresent(FakeDevices({"dri/card0"}).str()));
  EXPECT_TRUE(platform_sdl::gpuDevicePresent(FakeDevices({"nvidia0"}).str()));
  EXPECT_FALSE(platform_sdl::gpuDevicePresent("/nonexistent"));
}

TEST(GlVerdict, AVerdictHoldsOnlyForTheDisplayAndDevicesItWasFoundOn) {
  FakeDevices gpu({"dri/renderD128"});
  sdl_test::TempDir data;
  const std::string file = data / "renderer.txt";
  sdl_test::ScopedEnv display("DISPLAY", ":7");
  const std::string key = platform_sdl::displayKey("x11", gpu.str());
  EXPECT_FALSE(platform_sdl::rememberedCpuRenderer(file, key)) << "no file, no verdict";
  std::string why;
  ASSERT_TRUE(platform_sdl::rememberCpuRenderer(file, key, "llvmpipe (LLVM 15.0.6, 256 bits)", &why)) << why;
  EXPECT_EQ(platform_sdl::rememberedCpuRenderer(file, key), "llvmpipe (LLVM 15.0.6, 256 bits)");
  EXPECT_NE(platform_sdl::reasonToSkipOpenGl(file, key, gpu.str()).find("earlier start (llvmpipe"), std::string::npos);

  // Another display, another video driver, a GPU device more, Mesa steered elsewhere: asked again.
  EXPECT_NE(platform_sdl::displayKey("wayland", gpu.str()), key);
  EXPECT_NE(platform_sdl::displayKey("x11", FakeDevices({"dri/renderD128", "dri/renderD129"}).str()), key);
  {
    sdl_test::ScopedEnv other("DISPLAY", ":0");
    EXPECT_FALSE(platform_sdl::rememberedCpuRenderer(file, platform_sdl::displayKey("x11", gpu.str())));
  }
  {
    sdl_test::ScopedEnv steered("GALLIUM_DRIVER", "zink");
    EXPECT_EQ(platform_sdl::reasonToSkipOpenGl(file, platform_sdl::displayKey("x11", gpu.str()), gpu.str()), "");
  }
  platform_sdl::forgetCpuRenderer(file);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(platform_sdl::reasonToSkipOpenGl(file, key, gpu.str()), "");
  EXPECT_NE(platform_sdl::reasonToSkipOpenGl("", key, FakeDevices().str()).find("no GPU device"), std::string::npos);
}

TEST(GlVerdict, ADamagedOrHostileFileIsNoVerdict) {
  FakeDevices gpu({"dri/renderD128"});
  sdl_test::TempDir data;
  const std::string key = platform_sdl::displayKey("x11", gpu.str());
  const std::string file = data / "renderer.txt";
  for (const std::string& text : {std::string(""), std::string("renderer llvmpipe\n"), "for " + key + "\n",
                                  "renderer \nfor " + key + "\n", std::string(8192, 'x')}) {
    std::ofstream(file, std::ios::trunc) << text;
    EXPECT_FALSE(platform_sdl::rememberedCpuRenderer(file, key)) << text.substr(0, 40);
  }
  fs::remove(file);
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);  // read, it would wait for ever
  EXPECT_FALSE(platform_sdl::rememberedCpuRenderer(file, key));
  std::string why;
  EXPECT_TRUE(platform_sdl::rememberCpuRenderer(file, key, "llvmpipe", &why)) << why;  // written over, not through
  EXPECT_EQ(platform_sdl::rememberedCpuRenderer(file, key), "llvmpipe");
}

class GlVerdictWindow : public ::testing::Test {
 protected:
  sdl_test::ScopedEnv driver{"SDL_VIDEODRIVER", "dummy"};
  sdl_test::ScopedEnv renderer{"SDL_RENDER_DRIVER", nullptr};
  sdl_test::TempDir data;
  std::string verdict = data / "renderer.txt";

  // What the window said of how it draws, and whether it draws on its surface.
  std::pair<std::string, bool> open(const std::string& devices) {
    sdl_test::TraceRecorder trace;
    Window window(data / "window.txt", verdict, devices);
    std::string said;
    for (const std::string& line : trace.of("log"))
      if (line.rfind("SDL: ", 0) == 0) said += line + "\n";
    return {said, window.softwareRendering()};
  }
};

TEST_F(GlVerdictWindow, OpenGlIsNotStartedWithoutAGpuOrWhereItWasFoundToDrawOnTheCpu) {
  auto [noGpu, surface] = open(FakeDevices().str());
  EXPECT_NE(noGpu.find("no GPU device here"), std::string::npos) << noGpu;
  EXPECT_NE(noGpu.find("OpenGL not started"), std::string::npos) << noGpu;
  EXPECT_TRUE(surface);

  // A GPU device and no verdict: the accelerated renderer is asked for (the dummy driver has none).
  FakeDevices gpu({"dri/renderD128"});
  auto [asked, surfaceToo] = open(gpu.str());
  EXPECT_NE(asked.find("no accelerated renderer"), std::string::npos) << asked;
  EXPECT_TRUE(surfaceToo);

  // A verdict kept for this display: not asked.
  std::string why;
  ASSERT_TRUE(platform_sdl::rememberCpuRenderer(verdict, platform_sdl::displayKey("dummy", gpu.str()), "llvmpipe", &why));
  auto [remembered, surfaceAgain] = open(gpu.str());
  EXPECT_NE(remembered.find("earlier start (llvmpipe)"), std::string::npos) << remembered;
  EXPECT_EQ(remembered.find("no accelerated renderer"), std::string::npos) << remembered;
  EXPECT_TRUE(surfaceAgain);

  // A driver the user named is used as it is, whatever was kept.
  sdl_test::ScopedEnv named("SDL_RENDER_DRIVER", "opengl");
  auto [chosen, ignored] = open(gpu.str());
  EXPECT_EQ(chosen.find("OpenGL not started"), std::string::npos) << chosen;
}

}  // namespace
