#include "settings_window/model/ControlModels.hpp"

#include "plist/DateConversion.hpp"

#include <gtest/gtest.h>

namespace veltrane::settings_window {
namespace {

TEST(StepperModel, KeepsItsValueUntilSteppedAndStepsFromTheValueBroughtIntoRange) {
    constexpr StepperRange days{0, 365};
    const struct {
        const char* name;
        std::int64_t value;
        int direction;
        std::int64_t stepped;
    } cases[] = {
        {"up", 5, +1, 6},
        {"down", 5, -1, 4},
        {"no wrap at the top", 365, +1, 365},
        {"no wrap at the bottom", 0, -1, 0},
        {"above the range, down", 400, -1, 364},
        {"above the range, up", 400, +1, 365},
        {"beyond 32 bits", (std::int64_t{1} << 32) + 5, -1, 364},
        {"below the range, up", -7, +1, 1},
    };
    for (const auto& c : cases) {
        StepperModel stepper(c.value, days);
        EXPECT_EQ(stepper.value(), c.value) << c.name;
        EXPECT_EQ(stepper.displayText(), std::to_string(c.value)) << c.name;
        stepper.step(c.direction);
        EXPECT_EQ(stepper.value(), c.stepped) << c.name;
    }
}

TEST(TimeOfDayModel, ShowsWhatTheDailyRunRuleReadsAndKeepsWhatItCannotRead) {
    using Time = std::optional<settings::DailyRunTime>;
    const struct {
        const char* name;
        std::optional<std::string> loaded;
        Time shown;
        std::optional<std::string> saved;
    } cases[] = {
        {"absent: no time, and no scheduled runs", std::nullopt, std::nullopt, std::nullopt},
        {"empty: no time", "", std::nullopt, ""},
        {"hours and minutes", "10:00", Time({10, 0}), "10:00"},
        {"written with two digits each", "9:5", Time({9, 5}), "09:05"},
        {"empty parts dropped", ":23::59:", Time({23, 59}), "23:59"},
        {"an hour out of range: no time", "25:00", std::nullopt, "25:00"},
        {"minutes out of range: no time", "23:99", std::nullopt, "23:99"},
        {"not a time: no time", "ten", std::nullopt, "ten"},
    };
    for (const auto& c : cases) {
        TimeOfDayModel time(c.loaded);
        EXPECT_EQ(time.shown(), c.shown) << c.name;
        EXPECT_EQ(time.savedText(), c.saved) << c.name;
        time.pick({0, 0});
        EXPECT_EQ(time.shown(), Time({0, 0})) << c.name;
        EXPECT_EQ(time.savedText(), "00:00") << c.name;
    }
}

// 2026-03-28 23:30 in Berlin (UTC+1), the night before summer time begins.
const auto lastNightOfWinterTime = std::chrono::sys_days{std::chrono::year{2026} / 3 / 28} +
                                   std::chrono::hours(22) + std::chrono::minutes(30);

std::array<int, 5> dayAndTime(const std::optional<LocalDateTime>& shown) {
    const auto local = shown.value_or(LocalDateTime{});
    return {local.year, local.month, local.day, local.hour, local.minute};
}

TEST(CalendarDateModel, APickedDayKeepsTheTimeOfDayInTheMacsZone) {
    CalendarDateModel date(plist::dateAt(lastNightOfWinterTime), plist::Date{}, "Europe/Berlin");
    EXPECT_EQ(dayAndTime(date.local()), (std::array{2026, 3, 28, 23, 30}));

    date.pickDay(2026, 4, 2);
    EXPECT_EQ(dayAndTime(date.local()), (std::array{2026, 4, 2, 23, 30}));
    // Summer time: 23:30 in Berlin is 21:30 UTC.
    EXPECT_EQ(plist::momentOf(*date.value()),
              std::chrono::sys_days{std::chrono::year{2026} / 4 / 2} + std::chrono::hours(21) +
                  std::chrono::minutes(30));
}

TEST(CalendarDateModel, AnAbsentDateStaysAbsentUntilADayIsPickedFromTheStart) {
    CalendarDateModel date(std::nullopt, plist::dateAt(lastNightOfWinterTime), "Europe/Berlin");
    EXPECT_EQ(date.value(), std::nullopt);
    EXPECT_EQ(dayAndTime(date.local()), (std::array{2026, 3, 28, 23, 30}));
    date.pickDay(2026, 3, 28);
    EXPECT_EQ(date.value(), plist::dateAt(lastNightOfWinterTime));
}

} // namespace
} // namespace veltrane::settings_window
