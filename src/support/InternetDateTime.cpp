#include "support/InternetDateTime.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

namespace veltrane {
namespace {

// Building a format costs far more than using it: one of each per thread. On reading, a numeric
// zone designator is understood as well as "Z".
const Expected<UtcDateFormat>& formatFor(bool fractionalSeconds) {
    thread_local const auto withFraction = UtcDateFormat::open(u"yyyy-MM-dd'T'HH:mm:ss.SSSXXX");
    thread_local const auto wholeSeconds = UtcDateFormat::open(u"yyyy-MM-dd'T'HH:mm:ssXXX");
    return fractionalSeconds ? withFraction : wholeSeconds;
}

} // namespace

std::string formatInternetDateTime(Moment moment, bool fractionalSeconds) {
    using namespace std::chrono;
    const auto day = floor<days>(moment);
    const year_month_day date{day};
    const hh_mm_ss time{moment - day};
    std::array<char, 40> text{};
    const auto length = std::snprintf(
        text.data(), text.size(), "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
        static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
        static_cast<int>(time.seconds().count()));
    std::string result(text.data(), static_cast<std::size_t>(length));
    if (fractionalSeconds) {
        std::snprintf(text.data(), text.size(), ".%03d",
                      static_cast<int>(time.subseconds().count()));
        result += text.data();
    }
    return result + "Z";
}

Expected<std::optional<Moment>> parseInternetDateTime(std::string_view text,
                                                      bool fractionalSeconds) {
    const auto& format = formatFor(fractionalSeconds);
    if (!format) {
        return format.error();
    }
    // ICU reads a fraction of any length and fails on a very long one (SIGFPE at ~40 digits), so
    // no fraction longer than nanoseconds reaches it.
    constexpr std::size_t longestFraction = 9;
    if (const auto point = text.find('.'); point != std::string_view::npos) {
        const auto digits = text.substr(point + 1);
        if (std::min(digits.find_first_not_of("0123456789"), digits.size()) > longestFraction) {
            return std::optional<Moment>();
        }
    }
    return format->parse(text);
}

} // namespace veltrane
