#pragma once

#include <chrono>
#include <string>

namespace veltrane {

// An ISO 8601 internet date-time in UTC, as "2026-07-02T08:15:00Z", or with milliseconds,
// "2026-07-02T08:15:00.123Z" (truncated, never rounded up into the next second).
std::string formatInternetDateTime(std::chrono::system_clock::time_point moment,
                                   bool fractionalSeconds = false);

} // namespace veltrane
