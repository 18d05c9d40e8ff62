// A test's own cluster and server: skipped with the reason when PostgreSQL cannot start here.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "tests/server/pg_cluster.h"
#include "tests/server/server_process.h"

namespace server_tests {

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cluster_ = std::make_unique<PgCluster>();
    if (!cluster_->started()) GTEST_SKIP() << "no PostgreSQL cluster: " << cluster_->why();
  }
  // A server over this test's database; settings are PITCHQUIZ_SERVICES_* variables.
  ServerProcess& serve(std::map<std::string, std::string> settings = {}) {
    servers_.push_back(std::make_unique<ServerProcess>(cluster_->url(), std::move(settings)));
    EXPECT_GT(servers_.back()->port(), 0) << servers_.back()->log();
    return *servers_.back();
  }
  static nlohmann::json parse(const Reply& r) { return nlohmann::json::parse(r.body, nullptr, false); }

  std::unique_ptr<PgCluster> cluster_;
  std::vector<std::unique_ptr<ServerProcess>> servers_;
};

inline std::string header(const Reply& r, const std::string& name) {
  auto it = r.headers.find(name);
  return it == r.headers.end() ? "" : it->second;
}

inline std::string scoreBody(const std::string& board, long score) {
  return R"({"leaderboard":")" + board + R"(","score":)" + std::to_string(score) + "}";
}

}  // namespace server_tests
