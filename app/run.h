#pragma once
namespace app {
// The whole program: options, then a content check, an event export, a headless run or the
// window. Returns the process exit code.
int run(int argc, char** argv);
// What every program of the game does first: a write beyond a file-size limit fails instead of
// killing the process, and a standard stream the caller closed is /dev/null. True when standard
// output was one of them.
bool prepareProcess();
}  // namespace app
