/*
 * Checks that, in a test binary where the ICU library cannot load, each date operation that
 * depends on it returns an error, and that error carries the very message icuLibrary() reported.
 * It also checks that the UTC writers and fallbacks still produce text. The first test is
 * table-driven: each named lambda makes one call and turns its Expected into a message through
 * errorOf. All messages are then compared with the loader's reason, and a failure names the case.
 */
#include "agent/DailyRunRule.hpp"
#include "cli/SuppressionDate.hpp"
#include "engine/Enforcement.hpp"
#include "engine/EnrollmentGracePeriod.hpp"
#include "engine/MacOSMajorUpdaterEngine.hpp"
#include "support/IcuLibrary.hpp"
#include "support/InternetDateTime.hpp"
#include "support/LocalDates.hpp"

#include <functional>
#include <gtest/gtest.h>

namespace veltrane {
namespace {

using namespace std::chrono;

// The fixed "now" shared by every case that needs a moment, at 08:15 UTC.
const Moment july2 = sys_days{year{2026} / 7 / 2} + 8h + 15min;

// The Error, when the result is one: empty for a value.
template <class T> std::string errorOf(const Expected<T>& result) {
    // An unexpected success yields an empty string, which can never equal the non-empty reason, so
    // the comparison still fails and names the case.
    return result ? std::string() : result.error().message;
}

TEST(WithoutIcu, EveryDateThatNeedsItIsAnErrorThatSaysWhy) {
    const auto& icu = icuLibrary();
    // ASSERT rather than EXPECT, because every later check compares against icu.error(), which is
    // only valid while the library is refused.
    ASSERT_FALSE(icu) << "this binary must not be able to load ICU";
    const auto why = icu.error().message;
    // The comparison uses only the prefix, so the rest of the message may vary without breaking
    // the test.
    EXPECT_TRUE(why.starts_with("ICU cannot be used: cannot load libicudata.so.")) << why;

    settings::MainSettings main;
    main.enableEnrollmentGracePeriod = true;
    const struct {
        const char* name;
        std::function<std::string()> error;
    } cases[] = {
        {"a fixed-pattern format", [] { return errorOf(UtcDateFormat::open(u"yyyy-MM-dd")); }},
        {"an internet date-time read",
         [] { return errorOf(parseInternetDateTime("2026-07-02T08:15:00Z", false)); }},
        {"a local moment",
         [] {
             return errorOf(momentOfLocalTime({2026, 7, 2, 0, 0, 1}, "Europe/Berlin"));
         }},
        {"a local date and time", [] { return errorOf(localDateTimeOf(july2, "Europe/Berlin")); }},
        {"the start of a local day",
         [] { return errorOf(startOfLocalDay(july2, "Europe/Berlin")); }},
        {"a full date text", [] { return errorOf(fullDateText(july2, "UTC", "en")); }},
        {"a long date text", [] { return errorOf(longDateText(july2, "UTC", "en")); }},
        {"the release date", [] { return errorOf(engine::parseReleaseDate("2026-07-02")); }},
        {"the enforcement",
         [] { return errorOf(engine::computeEnforcement("2026-07-02", 5, july2)); }},
        {"Nudge's date", [] { return errorOf(engine::nudgeDateText(july2, "Europe/Berlin")); }},
        {"the enrollment grace",
         [&] {
             // Captures main by reference; main turns the grace period on before the table is
             // built, so the call gets settings with it enabled.
             return errorOf(engine::decideEnrollmentGrace(main, "2026-07-01T08:15:00.000Z", july2));
         }},
        {"a suppression date",
         [] { return errorOf(cli::parseSuppressionDate("7/2/26", "Europe/Berlin")); }},
        {"the daily run time",
         [] {
             return errorOf(agent::todayAt(july2, {9, 0}, "UTC"));
         }},
        {"the daily run rule",
         [] {
             return errorOf(agent::dailyRunDue(july2, {9, 0}, std::nullopt, "UTC"));
         }},
    };
    // Each call runs only here, inside its own case, so one failing operation cannot hide the
    // others.
    for (const auto& [name, error] : cases) {
        EXPECT_EQ(error(), why) << name;
    }
}

// What needs no ICU, or stands in for it, answers all the same.
TEST(WithoutIcu, UtcTextsAreStillWritten) {
    EXPECT_EQ(formatInternetDateTime(july2, true), "2026-07-02T08:15:00.000Z");
    EXPECT_EQ(longDateTextOrUtc(july2, "Europe/Berlin", "en"), "2026-07-02T08:15:00Z");
    // A text that is no date is refused before ICU is needed.
    EXPECT_EQ(*cli::parseSuppressionDate("2/30/26", "UTC"), std::nullopt);
}

} // namespace
} // namespace veltrane
