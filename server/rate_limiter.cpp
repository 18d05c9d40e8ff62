// Fixed one-minute windows; the flush is one multi-row upsert of every key seen.
#include "server/rate_limiter.h"

#include <chrono>

namespace pqs {
namespace {

long long nowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A PostgreSQL array literal of texts, each quoted.
std::string textArray(const std::vector<std::string>& items) {
  std::string out = "{";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    out += '"';
    for (char ch : items[i]) {
      if (ch == '"' || ch == '\\') out += '\\';
      out += ch;
    }
    out += '"';
  }
  return out + "}";
}

}  // namespace

int RateLimiter::check(const std::string& key, int limit) {
  const long long now = nowSeconds();
  const long long window = now / 60 * 60;
  std::lock_guard lock(m_);
  if (window != window_) {
    window_ = window;
    counts_.clear();
  }
  Count& c = counts_[key];
  if (c.global + c.local >= limit) return static_cast<int>(window + 60 - now);
  ++c.local;
  return 0;
}

void RateLimiter::flush(Connection& c) {
  std::vector<std::string> keys, hits;
  long long window;
  {
    std::lock_guard lock(m_);
    window = window_;
    for (auto& [k, n] : counts_)
      if (n.local > 0) {
        keys.push_back(k);
        hits.push_back(std::to_string(n.local));
      }
  }
  if (keys.empty()) return;
  Result r = c.exec("rate_add", {std::to_string(window), textArray(keys), "{" + [&] {
                                   std::string s;
                                   for (std::size_t i = 0; i < hits.size(); ++i) s += (i ? "," : "") + hits[i];
                                   return s;
                                 }() + "}"});
  std::unordered_map<std::string, long long> sent;
  for (std::size_t i = 0; i < keys.size(); ++i) sent[keys[i]] = std::stoll(hits[i]);
  {
    std::lock_guard lock(m_);
    if (window == window_)
      for (int i = 0; i < r.rows(); ++i) {
        auto it = counts_.find(r.text(i, 0));
        if (it == counts_.end()) continue;
        it->second.local -= sent[it->first];
        it->second.global = r.integer(i, 1);
      }
  }
  c.exec("rate_forget", {std::to_string(window - 120)});
}

}  // namespace pqs
