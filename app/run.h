#pragma once
namespace app {
// The whole program: options, then a content check, an event export, a headless run or the
// window. Returns the process exit code.
int run(int argc, char** argv);
}  // namespace app
