#include "support/InternetDateTime.hpp"

#include <algorithm>

namespace veltrane {
namespace {

// Building a format costs far more than using it: one of each per thread. In UTC the zone is
// written "Z"; on reading, a numeric designator is understood as well.
const UtcDateFormat& formatFor(bool fractionalSeconds) {
    thread_local const UtcDateFormat withFraction(u"yyyy-MM-dd'T'HH:mm:ss.SSSXXX");
    thread_local const UtcDateFormat wholeSeconds(u"yyyy-MM-dd'T'HH:mm:ssXXX");
    return fractionalSeconds ? withFraction : wholeSeconds;
}

} // namespace

std::string formatInternetDateTime(Moment moment, bool fractionalSeconds) {
    return formatFor(fractionalSeconds).format(moment);
}

std::optional<Moment> parseInternetDateTime(std::string_view text, bool fractionalSeconds) {
    // ICU reads a fraction of any length and fails on a very long one (SIGFPE at ~40 digits), so
    // no fraction longer than nanoseconds reaches it.
    constexpr std::size_t longestFraction = 9;
    if (const auto point = text.find('.'); point != std::string_view::npos) {
        const auto digits = text.substr(point + 1);
        if (std::min(digits.find_first_not_of("0123456789"), digits.size()) > longestFraction) {
            return std::nullopt;
        }
    }
    return formatFor(fractionalSeconds).parse(text);
}

} // namespace veltrane
