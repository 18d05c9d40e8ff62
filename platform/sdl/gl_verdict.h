#pragma once
// Whether the window can skip OpenGL, decided before it is made. Where OpenGL draws on the CPU
// (Mesa's llvmpipe: virtual machines, a display with no GPU) the window draws with SDL's software
// renderer on its own surface instead (platform/sdl/window.h). Starting OpenGL only to read its
// renderer's name cost as much as the rest of the first frame (llvmpipe starts some 30 threads and
// maps LLVM), so it is not started to find out:
// - with no GPU device at all (Linux: nothing in /dev/dri, no /dev/nvidia*), OpenGL could only
//   draw on the CPU;
// - where a start found that OpenGL draws on the CPU, the verdict is kept in a small file of the
//   data directory (renderer.txt) for the display it was found on, and taken on the next start
//   while that display and the GPU devices are the same.
// Anywhere else OpenGL is started, as the renderer it then is.
#include <optional>
#include <string>

namespace platform_sdl {

// Whether the machine has a device a GPU driver draws through, looked for in `devDir` ("/dev").
// Where that cannot be told (not Linux) it answers yes, so that OpenGL is tried.
bool gpuDevicePresent(const std::string& devDir);

// What a verdict holds for: the video driver, the display it names, the GPU devices under
// `devDir` and the variables that steer Mesa's choice of driver. Another of these is another
// display, whose OpenGL may draw elsewhere.
std::string displayKey(const std::string& videoDriver, const std::string& devDir);

// The renderer's name (GL_RENDERER) a start found drawing on the CPU, when `file` holds that
// verdict for `key`; nothing when it holds none, another key's, or is damaged (a verdict is
// only ever a shortcut: without one, OpenGL is started and asked).
std::optional<std::string> rememberedCpuRenderer(const std::string& file, const std::string& key);

// Why OpenGL need not be started to learn how the window draws ("" when it must be): no GPU
// device under `devDir`, or a verdict in `file` (may be "": none kept) for `key`.
std::string reasonToSkipOpenGl(const std::string& file, const std::string& key, const std::string& devDir);

// Keeps the verdict (a new file renamed over the old); false, with why, when it cannot.
bool rememberCpuRenderer(const std::string& file, const std::string& key, const std::string& glRenderer,
                         std::string* why);

// Takes a verdict back: OpenGL here draws on a GPU (the file goes; nothing when there is none).
void forgetCpuRenderer(const std::string& file);

}  // namespace platform_sdl
