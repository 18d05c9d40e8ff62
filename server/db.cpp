// libpq's C calls behind the small classes of db.h.
#include "server/db.h"

#include <libpq-fe.h>

#include <cstdlib>

namespace pqs {

// Takes ownership of the libpq result, which the destructor clears.
Result::Result(pg_result* r) : r_(r) {}
Result::~Result() {
  if (r_) PQclear(r_);
}
// The source is left null so that only one of the two objects clears the result.
Result::Result(Result&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
int Result::rows() const { return PQntuples(r_); }
// libpq gives an empty string for SQL NULL, so a caller that must tell the two apart asks null()
// first; integer() likewise reads NULL as 0.
std::string Result::text(int row, int column) const { return PQgetvalue(r_, row, column); }
long long Result::integer(int row, int column) const { return std::strtoll(PQgetvalue(r_, row, column), nullptr, 10); }
bool Result::null(int row, int column) const { return PQgetisnull(r_, row, column) != 0; }
long long Result::affected() const { return std::strtoll(PQcmdTuples(r_), nullptr, 10); }

// libpq hands back a handle even when connecting fails. The destructor does not run for a
// constructor that throws, so the handle is finished here, after its message has been copied out.
Connection::Connection(const std::string& url) : c_(PQconnectdb(url.c_str())) {
  if (PQstatus(c_) != CONNECTION_OK) {
    std::string why = PQerrorMessage(c_);
    PQfinish(c_);
    c_ = nullptr;
    while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
    throw DatabaseDown(why);
  }
}
Connection::~Connection() {
  if (c_) PQfinish(c_);
}
bool Connection::ok() const { return c_ && !broken_ && PQstatus(c_) == CONNECTION_OK; }

// Owns `r` from here on: success moves it into a Result, failure clears it before throwing. The
// message and the SQLSTATE are copied first because they point into `r`.
Result Connection::check(pg_result* r) {
  const auto status = PQresultStatus(r);
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return Result(r);
  std::string why = r ? PQresultErrorMessage(r) : PQerrorMessage(c_);
  // A fault of libpq itself (no SQLSTATE), of the connection (class 08) or the server shutting
  // down (57P01-57P03): the connection is done with, even where libpq has not noticed yet.
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  const std::string code = state ? state : "";
  if (code.empty() || code.rfind("08", 0) == 0 || code == "57P01" || code == "57P02" || code == "57P03") broken_ = true;
  if (r) PQclear(r);
  while (!why.empty() && why.back() == '\n') why.pop_back();
  // ok() also asks libpq, so a connection it has marked bad gives DatabaseDown whatever the code
  // was. A duplicate key (23505) on a live connection gives DatabaseError.
  if (!ok()) throw DatabaseDown(why);
  throw DatabaseError(why);
}

void Connection::prepare(const std::string& name, const std::string& sql) {
  check(PQprepare(c_, name.c_str(), sql.c_str(), 0, nullptr));
}

Result Connection::exec(const std::string& name, const std::vector<std::optional<std::string>>& params) {
  std::vector<const char*> values;
  values.reserve(params.size());
  // The pointers borrow from `params`, which outlives the blocking call below. A null pointer is
  // sent as SQL NULL.
  for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
  return check(PQexecPrepared(c_, name.c_str(), static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0));
}

Result Connection::sql(const std::string& text) { return check(PQexec(c_, text.c_str())); }

// Quotes and backslashes are escaped inside the quotes, so commas and braces need nothing more.
// The items a"b and a missing one give {"a\"b",NULL}, while a text that reads NULL is quoted and
// stays a text.
std::string textArray(const std::vector<std::optional<std::string>>& items) {
  std::string out = "{";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    if (!items[i]) {
      out += "NULL";
      continue;
    }
    out += '"';
    for (char ch : *items[i]) {
      if (ch == '"' || ch == '\\') out += '\\';
      out += ch;
    }
    out += '"';
  }
  return out + "}";
}

Pool::Pool(std::string url, int size, void (*setUp)(Connection&)) : url_(std::move(url)), setUp_(setUp) {
  // The first connection that fails to open or set up ends the constructor, and those already
  // opened are closed.
  for (int i = 0; i < size; ++i) {
    auto c = std::make_unique<Connection>(url_);
    setUp_(*c);
    idle_.push_back(std::move(c));
  }
}

Pool::Lease Pool::take(std::chrono::milliseconds wait) {
  std::unique_lock lock(m_);
  // A connection is idle, leased or counted in missing_, and the three together stay at the pool's
  // size. Either an idle one or a missing one lets a caller go on.
  if (!cv_.wait_for(lock, wait, [&] { return !idle_.empty() || missing_ > 0; }))
    throw DatabaseDown("no database connection free in time");
  if (!idle_.empty()) {
    auto c = std::move(idle_.back());
    idle_.pop_back();
    lock.unlock();
    if (c->ok()) return Lease(*this, std::move(c));
    lock.lock();
    // The broken connection becomes a missing one, which the next step claims at once under the
    // same lock.
    ++missing_;
  }
  --missing_;
  // Connecting can be slow, so it runs without the lock and other threads can still take and give.
  lock.unlock();
  try {
    auto c = std::make_unique<Connection>(url_);
    setUp_(*c);
    return Lease(*this, std::move(c));
  } catch (...) {
    lock.lock();
    // The claimed place goes back and a waiter is woken; without this each failed attempt would
    // shrink the pool for good.
    ++missing_;
    cv_.notify_one();
    throw;
  }
}

// A broken connection is counted as missing and closed when `c` goes out of scope. A waiter is
// woken in both cases, since take() can use either.
void Pool::give(std::unique_ptr<Connection> c) {
  std::lock_guard lock(m_);
  if (c && c->ok()) idle_.push_back(std::move(c));
  else ++missing_;
  cv_.notify_one();
}

}  // namespace pqs
