// Requests a minute per key (a token's hash, an address), counted over every copy of the server.
// Each copy counts in memory and, once a second, adds its counts to the window's row in
// PostgreSQL and reads back the total of all copies. A key is refused when the total last read
// plus this copy's count since then reaches the limit: with K copies a flood can pass the limit
// by at most what K copies take in one second before the totals meet.
#pragma once
#include <mutex>
#include <string>
#include <unordered_map>

#include "server/db.h"

namespace pqs {

class RateLimiter {
 public:
  // Seconds to wait (for Retry-After) when `key` is over `limit` this minute, else 0 (and counted).
  int check(const std::string& key, int limit);
  // Adds this copy's counts to the database and reads the totals back; call about once a second.
  void flush(Connection& c);

 private:
  struct Count {
    long long local = 0;   // counted here since the last flush
    long long global = 0;  // the total of every copy at the last flush
  };
  std::mutex m_;
  long long window_ = 0;
  std::unordered_map<std::string, Count> counts_;
};

}  // namespace pqs
