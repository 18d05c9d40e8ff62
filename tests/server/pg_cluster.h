// A PostgreSQL 15 cluster of the test's own in a temporary folder of /tmp, started before the
// test and stopped (and removed) after it. As root it runs as `nobody`, which PostgreSQL needs.
#pragma once
#include <string>

namespace server_tests {

class PgCluster {
 public:
  PgCluster();  // check started() after: empty when it could not start, with why()
  ~PgCluster();
  PgCluster(const PgCluster&) = delete;
  PgCluster& operator=(const PgCluster&) = delete;
  bool started() const { return started_; }
  const std::string& why() const { return why_; }
  std::string url() const;
  // Runs one SQL text through psql; returns its output (unaligned, tuples only).
  std::string psql(const std::string& sql) const;
  void stop();   // the database goes away (the server's "down" case)
  bool start();  // and comes back

 private:
  std::string run(const std::string& command) const;
  std::string dir_, as_, user_;
  bool started_ = false;
  std::string why_;
};

}  // namespace server_tests
