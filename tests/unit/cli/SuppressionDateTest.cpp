/*
 * Checks parseSuppressionDate, which turns M/D/YY or MM/DD/YYYY text into the first second of that
 * day in a named time zone. One table pairs text and zone with the expected Moment built by
 * startOfDay. The other lists texts that must give no moment. The parser's outer result is
 * dereferenced, so every case assumes it holds a value and compares only the optional inside it.
 */
#include "cli/SuppressionDate.hpp"

#include <gtest/gtest.h>

namespace veltrane::cli {
namespace {

using namespace std::chrono;

// 00:00:01 on the day, on a wall clock that many hours ahead of UTC.
Moment startOfDay(year_month_day day, hours aheadOfUtc) {
    // Subtracting the offset turns local midnight into UTC. For 2 July 2026 in Berlin, two hours
    // ahead, UTC midnight minus 2h is 22:00 on 1 July, and the added second gives 22:00:01 UTC.
    return sys_days{day} - aheadOfUtc + 1s;
}

// Berlin's offset is 2h in summer and 1h in winter. An unknown zone is expected to fall back to
// UTC, and a two-digit year YY is read as 20YY.
TEST(ParseSuppressionDate, NamesTheFirstSecondOfTheDayInTheMacsZone) {
    const auto july2 = year{2026} / 7 / 2;
    const struct {
        const char* name;
        const char* text;
        const char* zone;
        Moment moment;
    } cases[] = {
        {"short form", "7/2/26", "Europe/Berlin", startOfDay(july2, 2h)},
        {"long form", "07/02/2026", "Europe/Berlin", startOfDay(july2, 2h)},
        {"two-digit parts in the short form", "07/02/26", "Europe/Berlin", startOfDay(july2, 2h)},
        {"one-digit parts in the long form", "7/2/2026", "Europe/Berlin", startOfDay(july2, 2h)},
        {"winter time", "1/15/27", "Europe/Berlin", startOfDay(year{2027} / 1 / 15, 1h)},
        {"the day after the spring switch", "3/30/26", "Europe/Berlin",
         startOfDay(year{2026} / 3 / 30, 2h)},
        {"a zone behind UTC", "7/2/26", "America/Los_Angeles", startOfDay(july2, -7h)},
        {"UTC", "7/2/26", "UTC", startOfDay(july2, 0h)},
        {"an unknown zone is UTC", "7/2/26", "Nowhere/Atlantis", startOfDay(july2, 0h)},
        {"99 is 2099", "12/31/99", "UTC", startOfDay(year{2099} / 12 / 31, 0h)},
        {"00 is 2000", "1/1/00", "UTC", startOfDay(year{2000} / 1 / 1, 0h)},
        {"2099 written out", "12/31/2099", "UTC", startOfDay(year{2099} / 12 / 31, 0h)},
        {"a leap day", "2/29/28", "UTC", startOfDay(year{2028} / 2 / 29, 0h)},
    };
    for (const auto& [name, text, zone, moment] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(*parseSuppressionDate(text, zone), std::optional(moment)) << text;
    }
}

// Refused are days that do not exist (such as 31 April, or 29 February outside a leap year), years
// outside 2000–2099, years of other than two or four digits, parts of three digits, signs, blanks,
// other separators and a wrong number of parts.
TEST(ParseSuppressionDate, RefusesAnythingButADayThatExistsInADocumentedForm) {
    const std::pair<const char*, const char*> cases[] = {
        {"month 13", "13/1/26"},
        {"month 0", "0/5/26"},
        {"day 0", "7/0/26"},
        {"day 32", "7/32/26"},
        {"no year", "7/2"},
        {"a fourth part", "7/2/26/1"},
        {"an empty part", "7//26"},
        {"a trailing slash", "7/2/26/"},
        {"empty", ""},
        {"a blank before", " 7/2/26"},
        {"a blank after", "7/2/26 "},
        {"dots", "7.2.26"},
        {"letters", "Jul/2/26"},
        {"an option", "--resume-updates"},
        {"1999", "1/1/1999"},
        {"100", "1/1/100"},
        {"2100", "1/1/2100"},
        {"beyond 64 bits", "7/2/99999999999999999999"},
        {"a sign alone", "7/+/26"},
        {"31 February", "2/31/26"},
        {"30 February", "2/30/26"},
        {"29 February outside a leap year", "2/29/26"},
        {"31 April", "4/31/26"},
        {"31 November", "11/31/2026"},
        {"a plus sign", "+7/+02/+26"},
        {"a minus sign", "7/2/-26"},
        {"a month of three digits", "007/2/26"},
        {"a day of three digits", "7/002/26"},
        {"a year of one digit", "7/2/6"},
        {"a year of three digits", "7/2/026"},
        {"a year of five digits", "7/2/02026"},
    };
    for (const auto& [name, text] : cases) {
        // Every case uses the same zone, so a refusal can only come from the text.
        EXPECT_EQ(*parseSuppressionDate(text, "Europe/Berlin"), std::nullopt)
            << name << ": " << text;
    }
}

} // namespace
} // namespace veltrane::cli
