/*
 * Converts between the XML date text and seconds since 2001-01-01 UTC using the std::chrono civil
 * calendar, and defines the supported span as years 0000 through 9999. Parsing checks the exact
 * shape first, then the digits, then calendar validity. Formatting clamps into the span, so it
 * always yields a four-digit year.
 */
#include "plist/DateText.hpp"

#include "plist/ReadSupport.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace veltrane::plist::detail {

namespace {

using namespace std::chrono;

constexpr sys_days kReferenceDay{year{2001} / January / 1};
constexpr double kSecondsPerDay = 86400;

constexpr double secondsAtStartOf(year_month_day ymd) {
    return static_cast<double>((sys_days{ymd} - kReferenceDay).count()) * kSecondsPerDay;
}

// Year 0 is a valid chrono year. kEndOfSupported is exclusive: it is the first second of year
// 10000.
constexpr double kFirstSupported = secondsAtStartOf(year{0} / January / 1);
constexpr double kEndOfSupported = secondsAtStartOf(year{10000} / January / 1);

// Reads text[at, at + width) as decimal digits.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t width) {
    int value = 0;
    for (char c : text.substr(at, width)) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

Expected<Date> parseDateText(std::string_view text) {
    const std::string reason = "is not a YYYY-MM-DDTHH:MM:SSZ date in years 0000 to 9999";
    const Error refused{quoted(text) + " " + reason, reason};
    constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:ddZ";
    if (text.size() != kShape.size()) {
        return refused;
    }
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        // Positions marked 'd' are checked as digits below; every other position must match
        // exactly. For example, "2024-02-30T10:00:00Z" passes the shape and digit steps, and
        // ymd.ok() then refuses it.
        if (kShape[i] != 'd' && text[i] != kShape[i]) {
            return refused;
        }
    }
    const auto y = digits(text, 0, 4), mo = digits(text, 5, 2), d = digits(text, 8, 2);
    const auto h = digits(text, 11, 2), mi = digits(text, 14, 2), s = digits(text, 17, 2);
    if (!y || !mo || !d || !h || !mi || !s) {
        return refused;
    }
    const year_month_day ymd{year{*y}, month{static_cast<unsigned>(*mo)},
                             day{static_cast<unsigned>(*d)}};
    // Seconds above 59 are refused, so a leap second written :60 is not read.
    if (!ymd.ok() || *h > 23 || *mi > 59 || *s > 59) {
        return refused;
    }
    return Date{secondsAtStartOf(ymd) + *h * 3600.0 + *mi * 60.0 + *s};
}

std::string formatDateText(Date date) {
    // NaN has no order for clamp, so it is replaced by the reference date.
    double at = std::isnan(date.secondsSinceReference) ? 0 : date.secondsSinceReference;
    at = std::clamp(at, kFirstSupported, kEndOfSupported - 1);
    // floor rounds towards the past: -0.5 s becomes 2000-12-31T23:59:59Z.
    const sys_seconds instant =
        sys_seconds{kReferenceDay} + seconds{static_cast<std::int64_t>(std::floor(at))};
    // floor<days> keeps instants before 1970 on the right day, where truncating towards zero would
    // move them forward.
    const sys_days midnight = floor<days>(instant);
    const year_month_day ymd{midnight};
    const hh_mm_ss time{instant - midnight};

    // Every clamped year has four digits, so the text is 20 characters and fits.
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

bool isSupportedDate(Date date) {
    return date.secondsSinceReference >= kFirstSupported &&
           date.secondsSinceReference < kEndOfSupported;
}

} // namespace veltrane::plist::detail
