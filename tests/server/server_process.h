// The real pitchquiz-services binary, started on 127.0.0.1 with a free port (listen :0, read
// back from its log) and the settings given as its environment; stopped with SIGTERM.
#pragma once
#include <sys/types.h>

#include <map>
#include <memory>
#include <string>

#include <httplib.h>

namespace server_tests {

struct Reply {
  int status = 0;  // 0: no answer at all
  std::string body;
  httplib::Headers headers;
};

class ServerProcess {
 public:
  ServerProcess(const std::string& databaseUrl, std::map<std::string, std::string> settings = {});
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;
  int port() const { return port_; }
  // SIGTERM, then the exit code; the log so far.
  int stop();
  std::string log() const;

  Reply get(const std::string& path, const std::string& token = "", const httplib::Headers& extra = {});
  Reply post(const std::string& path, const std::string& body, const std::string& token = "");
  Reply options(const std::string& path, const std::string& origin);
  // A new player's token.
  std::string newPlayer();

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string logPath_;
  std::unique_ptr<httplib::Client> client_;
};

// Runs the binary to its end with `args` and the environment, returning its exit code and log.
int runToEnd(const std::string& args, const std::map<std::string, std::string>& env, std::string& log);

}  // namespace server_tests
