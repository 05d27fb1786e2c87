#include "agent/DailyRunRule.hpp"

#include "support/LocalDates.hpp"

#include <chrono>

namespace veltrane::agent {

std::optional<Moment> todayAt(Moment now, settings::DailyRunTime runTime,
                              std::string_view timeZone) {
    auto local = localDateTimeOf(now, timeZone);
    local.hour = runTime.hour;
    local.minute = runTime.minute;
    local.second = 0;
    return momentOfLocalTime(local, timeZone);
}

std::optional<DailyRunReason> dailyRunDue(Moment now, settings::DailyRunTime runTime,
                                          std::optional<Moment> lastScheduledRun,
                                          std::string_view timeZone) {
    const auto scheduled = todayAt(now, runTime, timeZone);
    if (!scheduled || now < *scheduled) {
        return std::nullopt;
    }
    if (lastScheduledRun) {
        const std::chrono::duration<double> since = now - *lastScheduledRun;
        if (since.count() / 3600.0 >= 24.0) {
            return "⏰ 24h fallback triggered";
        }
        if (startOfLocalDay(*lastScheduledRun, timeZone) == startOfLocalDay(now, timeZone)) {
            return std::nullopt;
        }
    }
    return "🚀 Running daily scheduled task";
}

} // namespace veltrane::agent
