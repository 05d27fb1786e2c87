#include "agent/DailyRunRule.hpp"

#include "support/LocalDates.hpp"

#include <chrono>

namespace veltrane::agent {

Expected<std::optional<Moment>> todayAt(Moment now, settings::DailyRunTime runTime,
                                        std::string_view timeZone) {
    auto local = localDateTimeOf(now, timeZone);
    if (!local) {
        return local.error();
    }
    local->hour = runTime.hour;
    local->minute = runTime.minute;
    local->second = 0;
    return momentOfLocalTime(*local, timeZone);
}

Expected<std::optional<DailyRunReason>> dailyRunDue(Moment now, settings::DailyRunTime runTime,
                                                    std::optional<Moment> lastScheduledRun,
                                                    std::string_view timeZone) {
    const auto scheduled = todayAt(now, runTime, timeZone);
    if (!scheduled) {
        return scheduled.error();
    }
    if (!*scheduled || now < **scheduled) {
        return std::optional<DailyRunReason>();
    }
    if (lastScheduledRun) {
        const std::chrono::duration<double> since = now - *lastScheduledRun;
        if (since.count() / 3600.0 >= 24.0) {
            return std::optional<DailyRunReason>("⏰ 24h fallback triggered");
        }
        const auto lastDay = startOfLocalDay(*lastScheduledRun, timeZone);
        const auto today = startOfLocalDay(now, timeZone);
        if (!lastDay || !today) {
            return (lastDay ? today : lastDay).error();
        }
        if (*lastDay == *today) {
            return std::optional<DailyRunReason>();
        }
    }
    return std::optional<DailyRunReason>("🚀 Running daily scheduled task");
}

} // namespace veltrane::agent
