#pragma once
// Runs the game binary headless with a script and collects its trace.
#include "testing/temp_dir.h"
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace app_test {

struct TraceLine {
  std::string time, kind, text;
};

struct RunResult {
  int exitCode = -1;
  std::vector<TraceLine> trace;
  std::string out, err;

  std::vector<std::string> of(const std::string& kind) const {
    std::vector<std::string> v;
    for (auto& l : trace)
      if (l.kind == kind) v.push_back(l.text);
    return v;
  }
  // The text of the `value` line for KEY ("" when absent).
  std::string value(const std::string& key) const {
    for (auto& l : trace)
      if (l.kind == "value" && l.text.rfind(key + "=", 0) == 0) return l.text.substr(key.size() + 1);
    return "";
  }
  // Index of the first line of this kind and text, or -1.
  int find(const std::string& kind, const std::string& text) const {
    for (std::size_t i = 0; i < trace.size(); ++i)
      if (trace[i].kind == kind && trace[i].text == text) return static_cast<int>(i);
    return -1;
  }
};

using TempDir = testing_support::TempDir;

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs PQ_BINARY with `args`; the script goes to a file passed with --script when headless.
// `launcher`, when given, is a command the binary and its arguments are handed to.
inline RunResult runGame(const std::string& args, const std::string& script = "", const std::string& launcher = "") {
  TempDir io;
  const std::string scriptFile = io / "script.txt";
  std::ofstream(scriptFile) << script;
  std::string cmd = (launcher.empty() ? "" : launcher + " ") + std::string(PQ_BINARY) + " " + args;
  if (args.find("--headless") != std::string::npos) cmd += " --script " + scriptFile;
  cmd += " >" + (io / "out.txt") + " 2>" + (io / "err.txt") + " </dev/null";
  RunResult r;
  int status = std::system(cmd.c_str());
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = readFile(io / "out.txt");
  r.err = readFile(io / "err.txt");
  std::istringstream lines(r.out);
  std::string line;
  while (std::getline(lines, line)) {
    TraceLine t;
    auto a = line.find(' ');
    auto b = a == std::string::npos ? a : line.find(' ', a + 1);
    t.time = line.substr(0, a);
    if (a != std::string::npos) t.kind = line.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
    if (b != std::string::npos) t.text = line.substr(b + 1);
    r.trace.push_back(t);
  }
  return r;
}

}  // namespace app_test
