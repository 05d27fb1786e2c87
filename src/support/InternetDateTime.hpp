#pragma once

#include "support/UtcDateFormat.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace veltrane {

// An ISO 8601 internet date-time in UTC, as "2026-07-02T08:15:00Z", or with milliseconds,
// "2026-07-02T08:15:00.123Z". A fixed form of the Gregorian calendar in UTC that needs no ICU.
std::string formatInternetDateTime(Moment moment, bool fractionalSeconds = false);

// Reads an internet date-time with a "Z" or numeric zone designator. With fractionalSeconds the
// text must carry a fraction of a second ("...:07.512Z"), without it it must not. None for a text
// that does not read; an Error when ICU cannot be used.
Expected<std::optional<Moment>> parseInternetDateTime(std::string_view text,
                                                      bool fractionalSeconds);

} // namespace veltrane
