#pragma once

#include "support/UtcDateFormat.hpp"

#include <optional>
#include <string_view>

namespace veltrane::cli {

// The moment that --disable-updates-until names: 00:00:01 in the Mac's zone on the day of a text
// in one of the forms M/d/yy, MM/dd/yy, M/d/yyyy and MM/dd/yyyy (plain digits), naming a day that
// exists, in the years 2000 to 2099, where a year below 100 has 2000 added. None for any other
// text; an Error when ICU cannot be used.
Expected<std::optional<Moment>> parseSuppressionDate(std::string_view text,
                                                     std::string_view timeZone);

} // namespace veltrane::cli
