// initdb and pg_ctl from Debian's postgresql-15, unix socket in the cluster's folder, no TCP.
#include "tests/server/pg_cluster.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace server_tests {
namespace {
// Runs a throwaway PostgreSQL server with shell commands, nearly all through run(), whose result
// begins with FAILED when a command fails. The constructor makes the folder, picks the user, then
// calls initdb and start(), ending at the first failure with the reason in why_. The destructor
// stops the server before removing its folder.
const std::string kBin = "/usr/lib/postgresql/15/bin/";
}

std::string PgCluster::run(const std::string& command) const {
  std::string out;
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p) return "cannot run " + command;
  std::array<char, 4096> buf;
  for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), p)) > 0;) out.append(buf.data(), n);
  const int status = ::pclose(p);
  // The prefix is the only sign of failure callers get, so they test for it at position 0.
  if (status != 0) out = "FAILED(" + std::to_string(status) + "): " + out;
  return out;
}

PgCluster::PgCluster() {
  if (!std::filesystem::exists(kBin + "initdb")) {
    why_ = "PostgreSQL 15 is not installed (" + kBin + "initdb)";
    return;
  }
  char name[] = "/tmp/pqs-test-XXXXXX";
  if (!::mkdtemp(name)) {
    why_ = "cannot make a folder in /tmp";
    return;
  }
  dir_ = name;
  user_ = "postgres";
  if (::geteuid() == 0) {
    as_ = "runuser -u nobody -- ";
    user_ = "nobody";
    // mkdtemp opens the folder to its owner alone, so nobody must own it before initdb writes
    // there.
    if (std::system(("chown nobody " + dir_).c_str()) != 0) {
      why_ = "cannot give " + dir_ + " to nobody";
      return;
    }
  } else {
    const char* u = std::getenv("USER");
    user_ = u ? u : "postgres";
  }
  const std::string init = run(as_ + kBin + "initdb -D " + dir_ + "/data -A trust -U " + user_ + " --no-sync -E UTF8");
  if (init.rfind("FAILED", 0) == 0) {
    why_ = "initdb failed: " + init.substr(0, 400);
    return;
  }
  started_ = start();
  if (!started_) why_ = "pg_ctl start failed: " + run("cat " + dir_ + "/log");
}

bool PgCluster::start() {
  // fsync off: a test's cluster is thrown away, its durability proves nothing.
  return run(as_ + kBin + "pg_ctl -D " + dir_ + "/data -l " + dir_ + "/log -w -o \"-k " + dir_ +
             " -p 5432 -c listen_addresses='' -c fsync=off -c max_connections=60\" start")
             .rfind("FAILED", 0) != 0;
}

// An immediate stop skips the orderly shutdown and cuts open connections; the next start()
// recovers from the write-ahead log.
void PgCluster::stop() { run(as_ + kBin + "pg_ctl -D " + dir_ + "/data -m immediate -w stop"); }

PgCluster::~PgCluster() {
  if (started_) stop();
  // dir_ is empty when the constructor gave up before making a folder.
  if (!dir_.empty()) std::filesystem::remove_all(dir_);
}

std::string PgCluster::url() const { return "postgresql:///postgres?host=" + dir_ + "&port=5432&user=" + user_; }

std::string PgCluster::psql(const std::string& sql) const {
  return run("psql -X -At -v ON_ERROR_STOP=1 '" + url() + "' -c \"" + sql + "\"");
}

}  // namespace server_tests
