// The server's settings: defaults, then a key = value file (--config), then the environment.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace pqs {

struct Config {
  std::string host = "127.0.0.1";
  int port = 8080;
  std::string databaseUrl;  // required: nothing built in
  std::vector<std::string> origins;
  int threads = 32;               // threads for the calls that wait on the database
  int poolSize = 16;              // database connections of this copy
  int ratePerToken = 600;         // requests a minute per token, over all copies
  int ratePerAddress = 1200;      // requests a minute per address, over all copies
  int minScoreIntervalMs = 2000;  // the least time between two accepted bests
  bool trustForwardedFor = false; // behind a proxy: the address is X-Forwarded-For's last hop
};

// Reads the file (when given) and the environment over the defaults. On a bad file or value,
// returns nothing and sets `error` to a message naming what is wrong.
std::optional<Config> loadConfig(const std::string& file, std::string& error);

}  // namespace pqs
