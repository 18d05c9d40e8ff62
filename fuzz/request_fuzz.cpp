// A request body as anyone on the network may send it: the server's checks read it into a typed
// value or refuse it, never crash, and what they let through is within every limit the database
// relies on. The first byte picks the route; the rest is the body.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_require.h"
#include "server/json_depth.h"
#include "server/request_checks.h"

namespace {

using nlohmann::json;

int depthOf(const json& v) {
  if (!v.is_structured()) return 0;
  int deepest = 0;
  for (const auto& child : v) deepest = std::max(deepest, depthOf(child));
  return deepest + 1;
}

template <typename T>
const T* accepted(const pqs::Checked<T>& c) {
  if (const auto* r = std::get_if<pqs::Refusal>(&c)) {
    FUZZ_REQUIRE((r->status == 400 || r->status == 413) && !r->message.empty());
    return nullptr;
  }
  return &std::get<T>(c);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
  const bool shallow = pqs::jsonDepthWithin(body, pqs::kMaxDepth);
  // The scan agrees with the parser on every text that is JSON (the parser stops at a NUL byte,
  // which the checks refuse before it).
  if (size < 4096 && body.find('\0') == std::string_view::npos) {
    const json whole = json::parse(body.begin(), body.end(), nullptr, false);
    if (!whole.is_discarded()) FUZZ_REQUIRE(shallow == (depthOf(whole) <= pqs::kMaxDepth));
  }
  switch (data[0] % 4) {
    case 0: {
      const auto checked = pqs::checkNewPlayer(body);
      if (const auto* p = accepted(checked)) FUZZ_REQUIRE(shallow && !p->install.empty() && p->install.size() <= 64);
      break;
    }
    case 1: {
      const auto checked = pqs::checkScore(body);
      if (const auto* s = accepted(checked))
        FUZZ_REQUIRE(shallow && s->score >= 1 && s->score <= 1000 && pqs::validId(s->leaderboard));
      break;
    }
    case 2: {
      const auto checked = pqs::checkAchievement(body);
      if (const auto* a = accepted(checked))
        FUZZ_REQUIRE(shallow && a->percent >= 0 && a->percent <= 100 && pqs::validId(a->achievement));
      break;
    }
    default: {
      const auto checked = pqs::checkEvents(body);
      if (const auto* b = accepted(checked)) {
        FUZZ_REQUIRE(shallow && b->events.size() <= static_cast<std::size_t>(pqs::kMaxEvents));
        for (const pqs::Event& e : b->events) {
          FUZZ_REQUIRE(!e.id.empty() && e.id.size() <= 64 && !e.name.empty() && e.name.size() <= 64);
          FUZZ_REQUIRE(pqs::validUtcTime(e.time));
          const json params = json::parse(e.params, nullptr, false);
          FUZZ_REQUIRE(params.is_object() && params.size() <= static_cast<std::size_t>(pqs::kMaxParams));
          for (const auto& [k, v] : params.items()) FUZZ_REQUIRE(!k.empty() && k.find('\0') == std::string::npos && v.is_primitive() && !v.is_null());
        }
      }
    }
  }
  return 0;
}
