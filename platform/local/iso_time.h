#pragma once
// Dates as the embedded providers store them: ISO 8601 in UTC.
#include <chrono>
#include <string>

namespace platform_local {

// "2025-03-01T09:05:07Z", or with milliseconds "2025-03-01T09:05:07.250Z".
std::string isoUtc(std::chrono::system_clock::time_point t, bool milliseconds);

}  // namespace platform_local
