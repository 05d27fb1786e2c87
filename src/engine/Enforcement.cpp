/*
 * Derives the enforcement count and the deadline from a release date and a day offset, working in
 * UTC milliseconds throughout.
 */
#include "engine/Enforcement.hpp"

#include "support/InternetDateTime.hpp"

namespace veltrane::engine {
namespace {

constexpr std::int64_t millisecondsPerDay = 86'400'000;

} // namespace

std::int64_t wholeDaysBetween(Moment from, Moment to) {
    // Integer division truncates toward zero: 1.5 days gives 1, and -1.5 days gives -1.
    return (to - from).count() / millisecondsPerDay;
}

Expected<std::optional<Moment>> parseReleaseDate(std::string_view text) {
    // One formatter per thread is opened on first use; a failure to open is kept and returned on
    // every later call in that thread.
    thread_local const auto releaseDateFormatter = UtcDateFormat::open(u"yyyy-MM-dd");
    if (!releaseDateFormatter) {
        return releaseDateFormatter.error();
    }
    return releaseDateFormatter->parse(text);
}

Expected<Enforcement> computeEnforcement(std::string_view releaseDate,
                                         std::int64_t enforceUpdateOnDay, Moment now) {
    const auto parsed = parseReleaseDate(releaseDate);
    if (!parsed) {
        return parsed.error();
    }
    const auto& release = *parsed;
    // Beyond this many days no deadline has a four-digit year, and the instant could overflow.
    constexpr std::int64_t longestReach = 3'700'000;
    // The reach is checked before the multiplication: 3,700,000 days times 86,400,000 ms is about
    // 3.2e17, well inside int64.
    if (!release || enforceUpdateOnDay > longestReach || enforceUpdateOnDay < -longestReach) {
        return Enforcement{};
    }
    const auto deadline =
        *release + std::chrono::milliseconds(enforceUpdateOnDay * millisecondsPerDay);
    if (!hasFourDigitYear(deadline)) {
        return Enforcement{};
    }
    return Enforcement{
        .count = wholeDaysBetween(*release, now) - enforceUpdateOnDay,
        .enforcementDate = formatInternetDateTime(deadline),
    };
}

} // namespace veltrane::engine
