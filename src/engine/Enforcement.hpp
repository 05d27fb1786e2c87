#pragma once

#include "support/UtcDateFormat.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltrane::engine {

// Whole days from `from` to `to`, truncated toward zero: a fraction of a day either way is 0.
std::int64_t wholeDaysBetween(Moment from, Moment to);

// The service's "yyyy-MM-dd" as midnight UTC of that day; none for a text that does not read, an
// Error when ICU cannot be used.
Expected<std::optional<Moment>> parseReleaseDate(std::string_view text);

struct Enforcement {
    // Whole days since the release minus the configured days: below 0 the days left, 0 the
    // deadline day, above 0 the days past it. It changes at 00:00 UTC.
    std::int64_t count = 0;
    // The deadline as an internet date-time in UTC, for Nudge; none when the release date does
    // not read or the deadline has no four-digit year.
    std::optional<std::string> enforcementDate;
};

Expected<Enforcement> computeEnforcement(std::string_view releaseDate,
                                         std::int64_t enforceUpdateOnDay, Moment now);

} // namespace veltrane::engine
