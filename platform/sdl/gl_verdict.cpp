/*
 * Decides at start whether OpenGL is worth trying, and keeps a small file saying that it drew on
 * the CPU. The file holds the renderer's name and a key describing the display, the device nodes
 * and the driver variables. reasonToSkipOpenGl looks for device nodes first and then for a
 * remembered verdict whose key equals the present one, so a changed setup voids the old verdict.
 * An empty reason means OpenGL may be tried.
 */
#include "platform/sdl/gl_verdict.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/content_file.h"
#include "platform/sdl/small_file.h"

namespace platform_sdl {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMostBytes = 4096;  // two short lines
constexpr const char* kHeader = "# Pitch Quiz: OpenGL drew on the CPU here; the window draws on its surface instead";

// The names of what lies in `dir` that start with one of `prefixes`, sorted.
std::vector<std::string> entries(const fs::path& dir, std::initializer_list<const char*> prefixes) {
  std::vector<std::string> out;
  std::error_code ec;
  // The error_code overloads keep a missing or unreadable directory from throwing: it simply
  // yields no names.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    for (const char* prefix : prefixes)
      if (name.rfind(prefix, 0) == 0) out.push_back(name);
  }
  // Directory order is unspecified; without sorting, the same devices could give a different key
  // at the next start.
  std::sort(out.begin(), out.end());
  return out;
}

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// One line of the file: no line breaks of the value's own.
std::string oneLine(std::string s) {
  std::replace_if(s.begin(), s.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return s;
}

}  // namespace

bool gpuDevicePresent(const std::string& devDir) {
#if defined(__linux__)
  const fs::path dev(devDir);
  return !entries(dev / "dri", {"card", "renderD"}).empty() || !entries(dev, {"nvidia"}).empty();
#else
  (void)devDir;
  // With no such nodes to look for, a GPU is assumed, so OpenGL is not ruled out on this ground.
  return true;
#endif
}

std::string displayKey(const std::string& videoDriver, const std::string& devDir) {
  std::ostringstream key;
  key << "video=" << videoDriver << " display=" << env("DISPLAY") << " wayland=" << env("WAYLAND_DISPLAY")
      << " devices=";
  const fs::path dev(devDir);
  for (const std::string& name : entries(dev / "dri", {"card", "renderD"})) key << name << ",";
  for (const std::string& name : entries(dev, {"nvidia"})) key << name << ",";
  // Only variables that are set join the key, so setting, changing or clearing one makes an
  // earlier verdict stop matching.
  for (const char* steer : {"LIBGL_ALWAYS_SOFTWARE", "GALLIUM_DRIVER", "MESA_LOADER_DRIVER_OVERRIDE",
                            "__GLX_VENDOR_LIBRARY_NAME", "__EGL_VENDOR_LIBRARY_FILENAMES"})
    if (const std::string value = env(steer); !value.empty()) key << " " << steer << "=" << value;
  // The key is read back as one line, so a line break inside it would keep it from ever matching.
  return oneLine(key.str());
}

std::optional<std::string> rememberedCpuRenderer(const std::string& file, const std::string& key) {
  const core::ContentFile read = core::readContentFile(file, kMostBytes);
  if (!read.ok()) return std::nullopt;
  std::istringstream in(read.bytes);
  std::string line, renderer, heldFor;
  while (std::getline(in, line)) {
    if (line.rfind("renderer ", 0) == 0) renderer = line.substr(9);
    if (line.rfind("for ", 0) == 0) heldFor = line.substr(4);
  }
  // A file lacking its renderer line, or written for another key, counts as no verdict.
  if (renderer.empty() || heldFor != key) return std::nullopt;
  return renderer;
}

std::string reasonToSkipOpenGl(const std::string& file, const std::string& key, const std::string& devDir) {
  if (!gpuDevicePresent(devDir)) return "no GPU device here (" + devDir + "/dri, " + devDir + "/nvidia*)";
  if (file.empty()) return "";
  if (const auto renderer = rememberedCpuRenderer(file, key))
    return "OpenGL drew on the CPU on this display at an earlier start (" + *renderer + ")";
  return "";
}

bool rememberCpuRenderer(const std::string& file, const std::string& key, const std::string& glRenderer,
                         std::string* why) {
  std::ostringstream text;
  // The "?" keeps a nameless renderer on record, as the reader takes an empty name for no verdict.
  // The key is written as given, so it must already be one line, as displayKey makes it.
  text << kHeader << "\nrenderer " << oneLine(glRenderer.empty() ? "?" : glRenderer) << "\nfor " << key << "\n";
  return writeFileWhole(file, text.str(), why);
}

void forgetCpuRenderer(const std::string& file) { ::unlink(file.c_str()); }

}  // namespace platform_sdl
