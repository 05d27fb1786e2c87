/*
 * Turns the --disable-updates-until text into a moment in three stages. First the shape: three
 * slash-separated digit runs of allowed lengths. Then the range: years 2000 to 2099 and a real
 * calendar day. Last, 00:00:01 local time in the given zone is converted. Every shape or range
 * failure returns an empty optional, leaving Errors to the conversion alone.
 */
#include "cli/SuppressionDate.hpp"

#include "support/LocalDates.hpp"
#include "support/Split.hpp"
#include "support/WholeNumber.hpp"

#include <algorithm>
#include <chrono>

namespace veltrane::cli {
namespace {

// Plain decimal digits, as many as the form allows: no sign, no blank.
std::optional<std::int64_t> digitsOfLength(std::string_view part,
                                           std::initializer_list<std::size_t> lengths) {
    // The digit test runs first, so a sign or blank never reaches parseWholeNumber; an empty part
    // fails because 0 is not an allowed length.
    if (part.find_first_not_of("0123456789") != std::string_view::npos ||
        std::ranges::find(lengths, part.size()) == lengths.end()) {
        return std::nullopt;
    }
    return parseWholeNumber(part);
}

} // namespace

Expected<std::optional<Moment>> parseSuppressionDate(std::string_view text,
                                                     std::string_view timeZone) {
    const auto parts = splitAt(text, '/');
    if (parts.size() != 3) {
        return std::optional<Moment>();
    }
    const auto month = digitsOfLength(parts[0], {1, 2});
    const auto day = digitsOfLength(parts[1], {1, 2});
    const auto written = digitsOfLength(parts[2], {2, 4});
    if (!month || !day || !written) {
        return std::optional<Moment>();
    }
    // A year written below 100 gets 2000 added, so 26 and also 0026 become 2026; 1999 stays as
    // written and is refused below.
    const auto year = *written < 100 ? *written + 2000 : *written;
    if (year < 2000 || year > 2099) {
        return std::optional<Moment>();
    }
    // A day the month does not have is refused rather than rolled over into the next month.
    const std::chrono::year_month_day date{std::chrono::year{static_cast<int>(year)},
                                           std::chrono::month{static_cast<unsigned>(*month)},
                                           std::chrono::day{static_cast<unsigned>(*day)}};
    if (!date.ok()) {
        return std::optional<Moment>();
    }
    return momentOfLocalTime({static_cast<std::int32_t>(year), static_cast<std::int32_t>(*month),
                              static_cast<std::int32_t>(*day), 0, 0, 1},
                             timeZone);
}

} // namespace veltrane::cli
