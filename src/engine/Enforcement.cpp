#include "engine/Enforcement.hpp"

#include "support/InternetDateTime.hpp"

namespace veltrane::engine {
namespace {

constexpr std::int64_t millisecondsPerDay = 86'400'000;

} // namespace

std::int64_t wholeDaysBetween(Moment from, Moment to) {
    return (to - from).count() / millisecondsPerDay;
}

std::optional<Moment> parseReleaseDate(std::string_view text) {
    thread_local const UtcDateFormat releaseDateFormatter(u"yyyy-MM-dd");
    return releaseDateFormatter.parse(text);
}

Enforcement computeEnforcement(std::string_view releaseDate, std::int64_t enforceUpdateOnDay,
                               Moment now) {
    const auto release = parseReleaseDate(releaseDate);
    // Beyond this many days no deadline has a four-digit year, and the instant could overflow.
    constexpr std::int64_t longestReach = 3'700'000;
    if (!release || enforceUpdateOnDay > longestReach || enforceUpdateOnDay < -longestReach) {
        return {};
    }
    const auto deadline =
        *release + std::chrono::milliseconds(enforceUpdateOnDay * millisecondsPerDay);
    if (!hasFourDigitYear(deadline)) {
        return {};
    }
    return Enforcement{
        .count = wholeDaysBetween(*release, now) - enforceUpdateOnDay,
        .enforcementDate = formatInternetDateTime(deadline),
    };
}

} // namespace veltrane::engine
