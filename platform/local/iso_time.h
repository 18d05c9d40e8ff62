#pragma once
// Dates as the embedded providers store them: ISO 8601 in UTC.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace platform_local {

// "2025-03-01T09:05:07Z", or with milliseconds "2025-03-01T09:05:07.250Z".
std::string isoUtc(std::chrono::system_clock::time_point t, bool milliseconds);

// The time isoUtc wrote with milliseconds ("2025-03-01T09:05:07.250Z"), in milliseconds since
// 1970; nothing for any other text.
std::optional<std::int64_t> parseIsoUtcMillis(std::string_view text);

}  // namespace platform_local
