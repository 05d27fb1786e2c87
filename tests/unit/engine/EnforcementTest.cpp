/*
 * Checks computeEnforcement, which takes a YYYY-MM-DD release date, a number of days to enforce
 * and the current moment. It returns the deadline as an ISO text at 00:00 UTC, or none, together
 * with a signed count of days past that deadline.
 */
#include "engine/Enforcement.hpp"

#include <gtest/gtest.h>

namespace veltrane::engine {
namespace {

using namespace std::chrono;

TEST(ComputeEnforcement, CountsWholeDaysFromTheReleaseAtMidnightUtc) {
    // Midnight UTC on the release day, so each `now` below reads as an offset from the release.
    const Moment releaseDay = sys_days{year{2025} / 1 / 15};
    const struct {
        const char* name;
        const char* releaseDate;
        std::int64_t enforceUpdateOnDay;
        Moment now;
        std::int64_t count;
        std::optional<std::string> enforcementDate;
    } cases[] = {
        {"days left", "2025-01-15", 5, releaseDay + 12h, -5, "2025-01-20T00:00:00Z"},
        {"the last moment before the deadline day", "2025-01-15", 5, releaseDay + days{5} - 1ms, -1,
         "2025-01-20T00:00:00Z"},
        {"the deadline day starts at 00:00 UTC", "2025-01-15", 5, releaseDay + days{5}, 0,
         "2025-01-20T00:00:00Z"},
        {"past due", "2025-01-15", 5, releaseDay + days{19} + 8h, 14, "2025-01-20T00:00:00Z"},
        {"no days to enforce: the release day is the deadline", "2025-01-15", 0, releaseDay + 23h,
         0, "2025-01-15T00:00:00Z"},
        {"a release less than a day ahead counts as 0 days", "2025-01-16", 0, releaseDay + 1h, 0,
         "2025-01-16T00:00:00Z"},
        {"a release more than a day ahead", "2025-01-17", 0, releaseDay + 1h, -1,
         "2025-01-17T00:00:00Z"},
        {"negative days put the deadline before the release", "2025-01-15", -3, releaseDay + 1h, 3,
         "2025-01-12T00:00:00Z"},
        {"a leap day", "2024-02-28", 1, sys_days{year{2024} / 3 / 1}, 1, "2024-02-29T00:00:00Z"},
        {"slashes", "2025/01/15", 5, releaseDay, 0, std::nullopt},
        {"no such day", "2025-02-30", 5, releaseDay, 0, std::nullopt},
        {"a time after the date", "2025-01-15T00:00:00Z", 5, releaseDay, 0, std::nullopt},
        {"empty", "", 5, releaseDay, 0, std::nullopt},
        {"a deadline past year 9999", "2025-01-15", 3'000'000, releaseDay, 0, std::nullopt},
        {"days beyond any calendar", "2025-01-15", std::numeric_limits<std::int64_t>::min(),
         releaseDay, 0, std::nullopt},
    };
    for (const auto& [name, releaseDate, enforceUpdateOnDay, now, count, enforcementDate] : cases) {
        SCOPED_TRACE(name);
        const auto enforcement = *computeEnforcement(releaseDate, enforceUpdateOnDay, now);
        EXPECT_EQ(enforcement.count, count);
        // A malformed or nonexistent date, and a deadline past year 9999 or beyond any calendar,
        // all give no deadline and a count of 0.
        EXPECT_EQ(enforcement.enforcementDate, enforcementDate);
    }
}

} // namespace
} // namespace veltrane::engine
