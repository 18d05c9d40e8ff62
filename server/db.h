// PostgreSQL through libpq: a pool of connections, each with the server's statements prepared,
// and results read as text. Every value goes as a bound parameter, never into SQL text.
#pragma once
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

namespace pqs {

// The database could not be reached or a connection broke: the request answers 503.
struct DatabaseDown : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// A statement failed for another reason: the request answers 500.
struct DatabaseError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Result {
 public:
  explicit Result(pg_result* r);
  ~Result();
  Result(Result&& o) noexcept;
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  Result& operator=(Result&&) = delete;
  int rows() const;
  std::string text(int row, int column) const;
  long long integer(int row, int column) const;
  bool null(int row, int column) const;
  long long affected() const;  // rows an INSERT or UPDATE touched

 private:
  pg_result* r_;
};

class Connection {
 public:
  explicit Connection(const std::string& url);  // throws DatabaseDown
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  // A named statement prepared once per connection; `exec` runs it with text parameters.
  void prepare(const std::string& name, const std::string& sql);
  Result exec(const std::string& name, const std::vector<std::optional<std::string>>& params);
  Result sql(const std::string& text);  // fixed text only (BEGIN, COMMIT, the schema)
  bool ok() const;

 private:
  Result check(pg_result* r);
  pg_conn* c_;
  bool broken_ = false;
};

// A PostgreSQL array literal of texts, each quoted (a missing one is NULL): many values in one
// bound parameter, read back with unnest().
std::string textArray(const std::vector<std::optional<std::string>>& items);

class Pool {
 public:
  // Opens `size` connections, each prepared by `setUp`; throws DatabaseDown when none opens.
  Pool(std::string url, int size, void (*setUp)(Connection&));

  class Lease {
   public:
    Lease(Pool& p, std::unique_ptr<Connection> c) : pool_(p), c_(std::move(c)) {}
    ~Lease() { pool_.give(std::move(c_)); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Connection& operator*() { return *c_; }
    Connection* operator->() { return c_.get(); }

   private:
    Pool& pool_;
    std::unique_ptr<Connection> c_;
  };

  // A connection for one request; a broken one is opened again first. Throws DatabaseDown when
  // none is free within the wait or the database cannot be reached.
  Lease take(std::chrono::milliseconds wait = std::chrono::milliseconds(3000));

 private:
  void give(std::unique_ptr<Connection> c);
  std::string url_;
  void (*setUp_)(Connection&);
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<std::unique_ptr<Connection>> idle_;
  int missing_ = 0;  // connections that broke and are opened again on the next take
};

}  // namespace pqs
