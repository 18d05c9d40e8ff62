// Fixed one-minute windows; the flush is one multi-row upsert of every key seen.
#include "server/rate_limiter.h"

#include <chrono>

namespace pqs {
namespace {

long long nowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

// A refused call is not counted. The wait runs to the end of the window: at second 125 the window
// began at 120, so a refusal returns 120 + 60 - 125 = 55.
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

// The lock is released during the database call, so `check` never waits for it. If `rate_add`
// throws, the counts stay in `local` for a later flush within the same minute.
void RateLimiter::flush(Connection& c) {
  std::vector<std::optional<std::string>> keys;
  std::vector<std::string> hits;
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
  for (std::size_t i = 0; i < keys.size(); ++i) sent[*keys[i]] = std::stoll(hits[i]);
  {
    std::lock_guard lock(m_);
    // If the minute turned during the call, counts_ belongs to the new window and these totals
    // must not enter it.
    if (window == window_)
      for (int i = 0; i < r.rows(); ++i) {
        auto it = counts_.find(r.text(i, 0));
        if (it == counts_.end()) continue;
        // Subtracted, not zeroed: with 5 sent and 2 more counted meanwhile, 7 - 5 keeps the 2.
        it->second.local -= sent[it->first];
        it->second.global = r.integer(i, 1);
      }
  }
  c.exec("rate_forget", {std::to_string(window - 120)});
}

}  // namespace pqs
