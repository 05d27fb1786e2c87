#pragma once

#include "settings/ResourcePaths.hpp"
#include "support/UtcDateFormat.hpp"

#include <optional>
#include <string_view>

namespace veltrane::agent {

// Today's date in the zone at the run time, 0 seconds; none when the calendar cannot form it. Both
// these give an Error when ICU cannot be used.
Expected<std::optional<Moment>> todayAt(Moment now, settings::DailyRunTime runTime,
                                        std::string_view timeZone);

// Why the daily rule runs now: its log line.
using DailyRunReason = std::string_view;

// The daily rule's time tests: nothing before today's run time in the zone, however old the
// last scheduled run; from then on a run when the last one is 24 hours old or more, or lies on
// another day. None when no run is due.
Expected<std::optional<DailyRunReason>> dailyRunDue(Moment now, settings::DailyRunTime runTime,
                                                    std::optional<Moment> lastScheduledRun,
                                                    std::string_view timeZone);

} // namespace veltrane::agent
