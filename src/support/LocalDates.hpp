#pragma once

#include "support/UtcDateFormat.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltrane {

// A wall-clock date and time of the Gregorian calendar. A field beyond its range rolls over as
// the calendar computes it: 30 February is 2 March (1 March in a leap year).
struct LocalDateTime {
    std::int32_t year = 0;
    std::int32_t month = 1; // 1 is January
    std::int32_t day = 1;
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    std::int32_t second = 0;
};

// Each of these needs ICU and gives an Error when it cannot be used.

// The moment the wall clock shows that date and time in the zone (an IANA name; one that ICU does
// not know counts as UTC). None when the calendar cannot form it.
Expected<std::optional<Moment>> momentOfLocalTime(const LocalDateTime& local,
                                                  std::string_view timeZone);

// The wall-clock date and time the moment shows in the zone, to the second.
Expected<LocalDateTime> localDateTimeOf(Moment moment, std::string_view timeZone);

// The first moment of the moment's day in the zone.
Expected<Moment> startOfLocalDay(Moment moment, std::string_view timeZone);

// The moment's date in the full date style without time, in the zone and in the locale of a
// language as the Mac lists its languages ("en", "de-CH"): "Thursday, July 2, 2026" in English.
// A language that ICU cannot read gives English.
Expected<std::string> fullDateText(Moment moment, std::string_view timeZone,
                                   std::string_view language);

// The same in the long date style: "July 2, 2026" in English.
Expected<std::string> longDateText(Moment moment, std::string_view timeZone,
                                   std::string_view language);

// The long date text, or where ICU cannot be used the moment's internet date-time in UTC: a
// reader is better served by the date in another form than by none.
std::string longDateTextOrUtc(Moment moment, std::string_view timeZone, std::string_view language);

} // namespace veltrane
