// fork/exec of the binary with stderr to a file the test reads for the port and the log lines.
#include "tests/server/server_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

namespace server_tests {
namespace {

std::string readAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

Reply toReply(const httplib::Result& r) {
  // A result without a response tests false, so a refused connection or a timeout becomes the
  // default Reply with status 0.
  if (!r) return {};
  return {r->status, r->body, r->headers};
}

}  // namespace

ServerProcess::ServerProcess(const std::string& databaseUrl, std::map<std::string, std::string> settings) {
  char name[] = "/tmp/pqs-log-XXXXXX";
  // mkstemp creates the file at once, so the log can be read before the child has written a line.
  const int fd = ::mkstemp(name);
  logPath_ = name;
  // emplace leaves a key that is already there, so a value the caller put in settings wins over
  // these defaults.
  settings.emplace("PITCHQUIZ_SERVICES_DATABASE_URL", databaseUrl);
  settings.emplace("PITCHQUIZ_SERVICES_LISTEN", "127.0.0.1:0");
  settings.emplace("PITCHQUIZ_SERVICES_POOL_SIZE", "4");
  settings.emplace("PITCHQUIZ_SERVICES_THREADS", "8");
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(fd, 2);
    // The 1 overwrites a variable inherited from the test's own environment; inherited variables
    // not named in settings stay as they are.
    for (const auto& [k, v] : settings) ::setenv(k.c_str(), v.c_str(), 1);
    ::execl(PQS_BINARY, PQS_BINARY, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fd);
  // Up to 1000 rounds with 10 ms sleeps, so about ten seconds for the server to report its port.
  // If it doesn't, port_ stays 0.
  for (int i = 0; i < 1000 && port_ == 0; ++i) {
    const std::string log = readAll(logPath_);
    const auto at = log.find("listening on 127.0.0.1:");
    // 23 is the length of the searched text, so atoi starts at the first digit of the port and
    // stops at the first character that is not one.
    if (at != std::string::npos) port_ = std::atoi(log.c_str() + at + 23);
    else if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
      // This waitpid has already reaped the child, so the pid is dropped here; stop() would
      // otherwise signal a number the system may have reused.
      pid_ = -1;
      break;
    } else std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
  client_->set_read_timeout(10, 0);
}

ServerProcess::~ServerProcess() {
  if (pid_ > 0) stop();
  std::remove(logPath_.c_str());
}

int ServerProcess::stop() {
  if (pid_ <= 0) return -1;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  // A normal exit gives the program's own code, a death by signal 128 plus its number, so SIGKILL
  // (9) gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ServerProcess::log() const { return readAll(logPath_); }

Reply ServerProcess::get(const std::string& path, const std::string& token, const httplib::Headers& extra) {
  httplib::Headers h = extra;
  if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
  return toReply(client_->Get(path.c_str(), h));
}

Reply ServerProcess::post(const std::string& path, const std::string& body, const std::string& token) {
  httplib::Headers h;
  if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
  return toReply(client_->Post(path.c_str(), h, body, "application/json"));
}

Reply ServerProcess::options(const std::string& path, const std::string& origin) {
  return toReply(client_->Options(path.c_str(), {{"Origin", origin}, {"Access-Control-Request-Method", "POST"}}));
}

std::string ServerProcess::newPlayer() {
  const Reply r = post("/v1/players", R"({"install":"test-install"})");
  // An empty string means no player was made; a reply without "token" gives the same.
  if (r.status != 201) return "";
  return nlohmann::json::parse(r.body).value("token", "");
}

int runToEnd(const std::string& args, const std::map<std::string, std::string>& env, std::string& log) {
  std::string command;
  // The command runs through a shell: values are single-quoted, so they must not hold a single
  // quote, while args is left bare for the shell to split into words.
  for (const auto& [k, v] : env) command += k + "='" + v + "' ";
  command += std::string(PQS_BINARY) + " " + args + " 2>&1";
  FILE* p = ::popen(command.c_str(), "r");
  char buf[4096];
  log.clear();
  // Reading to the end of the pipe before pclose keeps a long log from filling the pipe and
  // blocking the program.
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) log.append(buf, n);
  const int status = ::pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace server_tests
