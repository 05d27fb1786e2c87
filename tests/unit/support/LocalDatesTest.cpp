/*
 * Checks the local-date helpers. They produce full and long date texts for an instant in a named
 * zone and language, and convert between instants and wall-clock times across a zone's
 * daylight-saving changes.
 */
#include "support/LocalDates.hpp"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

using namespace std::chrono;

TEST(FullDateText, IsTheDayInTheZoneInTheLanguagesFullStyle) {
    // 22:30 UTC is 00:30 the next day in Berlin and Paris, so those zones show 2 July while UTC
    // shows 1 July. An unknown zone falls back to UTC, and an unusable or empty language tag falls
    // back to English.
    const Moment lateOnJuly1Utc = sys_days{year{2026} / 7 / 1} + 22h + 30min;
    const struct {
        const char* zone;
        const char* language;
        const char* text;
    } cases[] = {
        {"Europe/Berlin", "en", "Thursday, July 2, 2026"},
        {"UTC", "en", "Wednesday, July 1, 2026"},
        {"Nowhere/Atlantis", "en", "Wednesday, July 1, 2026"},
        {"Europe/Berlin", "en-US", "Thursday, July 2, 2026"},
        {"Europe/Berlin", "de", "Donnerstag, 2. Juli 2026"},
        {"Europe/Berlin", "de-CH", "Donnerstag, 2. Juli 2026"},
        {"Europe/Paris", "fr-FR", "jeudi 2 juillet 2026"},
        {"Europe/Berlin", "not a language tag", "Thursday, July 2, 2026"},
        {"Europe/Berlin", "", "Thursday, July 2, 2026"},
    };
    for (const auto& [zone, language, text] : cases) {
        EXPECT_EQ(*fullDateText(lateOnJuly1Utc, zone, language), text)
            << zone << ", '" << language << "'";
    }
}

TEST(LongDateText, LeavesTheWeekdayOut) {
    const Moment lateOnJuly1Utc = sys_days{year{2026} / 7 / 1} + 22h + 30min;
    EXPECT_EQ(*longDateText(lateOnJuly1Utc, "Europe/Berlin", "en"), "July 2, 2026");
    EXPECT_EQ(*longDateText(lateOnJuly1Utc, "UTC", "de"), "1. Juli 2026");
}

TEST(LocalDays, FollowTheZoneAcrossItsClockChanges) {
    // 29 March 2026: Berlin's clocks go from 02:00 to 03:00, so the day has 23 hours.
    const Moment afternoon = sys_days{year{2026} / 3 / 29} + 13h;
    const auto local = *localDateTimeOf(afternoon, "Europe/Berlin");
    EXPECT_EQ((std::tuple{local.year, local.month, local.day, local.hour, local.minute}),
              (std::tuple{2026, 3, 29, 15, 0}));
    // Midnight on the 29th is still at UTC+1, so that day starts at 23:00 UTC on the 28th.
    // Midnight on the 30th is at UTC+2, which is 22:00 UTC.
    EXPECT_EQ(*startOfLocalDay(afternoon, "Europe/Berlin"),
              Moment{sys_days{year{2026} / 3 / 28} + 23h});
    EXPECT_EQ(*momentOfLocalTime({2026, 3, 30, 0, 0, 0}, "Europe/Berlin"),
              Moment{sys_days{year{2026} / 3 / 29} + 22h});
    // An out-of-range day rolls over instead of failing: February 2026 has 28 days, so 30 February
    // becomes 2 March.
    EXPECT_EQ(*momentOfLocalTime({2026, 2, 30, 0, 0, 1}, "UTC"),
              Moment{sys_days{year{2026} / 3 / 2} + 1s});
}

} // namespace
} // namespace veltrane
