#pragma once

#include "support/UtcDateFormat.hpp"

#include <optional>
#include <string_view>

namespace veltrane::cli {

// The moment that --disable-updates-until names: 00:00:01 in the Mac's zone on the day of a text
// "month/day/year", each part a whole number, the month 1 to 12, the day 1 to 31 (a day beyond the
// month's end rolls over into the next month) and the year 2000 to 2099, where a year below 100
// has 2000 added. None for any other text.
std::optional<Moment> parseSuppressionDate(std::string_view text, std::string_view timeZone);

} // namespace veltrane::cli
