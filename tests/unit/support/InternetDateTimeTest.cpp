/*
 * Checks formatting and parsing of internet date-times. Formatting writes UTC with a Z, with
 * milliseconds optional and truncated. Parsing accepts only the exact shape the caller asks for,
 * with or without a fraction, and refuses loose or overlong texts.
 */
#include "support/InternetDateTime.hpp"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

using namespace std::chrono;

// Cases cover the epoch, a leap day and year 9999. They also cover one millisecond before the
// epoch, which must borrow into the previous day and year rather than show a negative fraction.
TEST(FormatInternetDateTime, IsUtcWithMillisecondsTruncated) {
    const struct {
        Moment moment;
        const char* whole;
        const char* withMilliseconds;
    } cases[] = {
        {sys_days{year{1970} / 1 / 1}, "1970-01-01T00:00:00Z", "1970-01-01T00:00:00.000Z"},
        {sys_days{year{2026} / 7 / 2} + 8h + 15min + 9s + 789ms, "2026-07-02T08:15:09Z",
         "2026-07-02T08:15:09.789Z"},
        {sys_days{year{2024} / 2 / 29} + 23h + 59min + 59s + 999ms, "2024-02-29T23:59:59Z",
         "2024-02-29T23:59:59.999Z"},
        {sys_days{year{1970} / 1 / 1} - 1ms, "1969-12-31T23:59:59Z", "1969-12-31T23:59:59.999Z"},
        {sys_days{year{2099} / 12 / 31} + 23h + 59min + 59s, "2099-12-31T23:59:59Z",
         "2099-12-31T23:59:59.000Z"},
        {sys_days{year{9999} / 12 / 31}, "9999-12-31T00:00:00Z", "9999-12-31T00:00:00.000Z"},
    };
    for (const auto& [moment, whole, withMilliseconds] : cases) {
        EXPECT_EQ(formatInternetDateTime(moment), whole);
        EXPECT_EQ(formatInternetDateTime(moment, true), withMilliseconds);
    }
}

TEST(ParseInternetDateTime, ReadsWhatIsWrittenAndNothingLoose) {
    // Each accepted case is this instant or a truncation of it. A +01:00 offset shifts 10:41 back
    // to 09:41 UTC, and a fraction of .5 is 500 ms, which is 12 ms short of .512.
    const Moment enrolled = sys_days{year{2025} / 1 / 6} + 9h + 41min + 7s + 512ms;
    // The fractional flag must match the text: a fraction where none is asked for, or none where
    // one is, gives no moment. Up to nine fraction digits are read and ten are refused.
    // Out-of-range fields such as 30 February or hour 24 are refused rather than rolled over.
    const struct {
        const char* text;
        bool fractional;
        std::optional<Moment> moment;
    } cases[] = {
        {"2025-01-06T09:41:07.512Z", true, enrolled},
        {"2025-01-06T10:41:07.512+01:00", true, enrolled},
        {"2025-01-06T09:41:07.5Z", true, enrolled - 12ms},
        {"2025-01-06T09:41:07Z", false, enrolled - 512ms},
        {"2025-01-06T09:41:07Z", true, std::nullopt},
        {"2025-01-06T09:41:07.512Z", false, std::nullopt},
        {"2025-01-06", true, std::nullopt},
        {"2025-01-06T09:41:07.512", true, std::nullopt},
        {"2025-01-06T09:41:07.512Z trailing", true, std::nullopt},
        {"2025-02-30T09:41:07.512Z", true, std::nullopt},
        {"2025-01-06T24:00:00.000Z", true, std::nullopt},
        {"20250-01-06T09:41:07.512Z", true, std::nullopt},
        {"", true, std::nullopt},
        {"2025-01-06T09:41:07.512000000Z", true, enrolled},
        {"2025-01-06T09:41:07.5120000000Z", true, std::nullopt},
        // Before 1582 as after: proleptic Gregorian, as written.
        {"0026-07-10T08:15:00Z", false, sys_days{year{26} / 7 / 10} + 8h + 15min},
        {"1582-10-04T00:00:00Z", false, sys_days{year{1582} / 10 / 4}},
        {"0001-01-01T00:00:00Z", false, sys_days{year{1} / 1 / 1}},
    };
    for (const auto& [text, fractional, moment] : cases) {
        // The outer result is dereferenced, so each text is expected to be handled without error;
        // the inner optional carries the refusal.
        EXPECT_EQ(*parseInternetDateTime(text, fractional), moment) << text;
    }
}

// ICU fails on a fraction of some 40 digits (SIGFPE): such texts never reach it.
TEST(ParseInternetDateTime, ALongTextIsRefusedBeforeICUSeesIt) {
    // Forty digits in the fraction or in the year, or 48 trailing spaces, each make the text
    // longer than the parser lets through.
    const std::string fraction(40, '1');
    const std::string year(40, '2');
    const struct {
        std::string text;
        bool fractional;
    } cases[] = {
        {"2025-01-06T09:41:07." + fraction + "Z", true},
        {"2025-01-06T09:41:07." + fraction + "Z", false},
        {year + "-01-06T09:41:07.512Z", true},
        {"2025-01-06T09:41:07.512Z" + std::string(48, ' '), true},
    };
    for (const auto& [text, fractional] : cases) {
        EXPECT_EQ(*parseInternetDateTime(text, fractional), std::nullopt) << text;
    }
}

} // namespace
} // namespace veltrane
