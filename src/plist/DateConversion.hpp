#pragma once

#include "plist/Value.hpp"

#include <algorithm>
#include <chrono>

namespace veltrane::plist {

// The platform counts dates from 2001-01-01T00:00:00Z.
inline constexpr std::chrono::seconds referenceDateSinceEpoch{978'307'200};

inline Date dateAt(std::chrono::system_clock::time_point moment) {
    const std::chrono::duration<double> sinceEpoch = moment.time_since_epoch();
    return Date{sinceEpoch.count() - static_cast<double>(referenceDateSinceEpoch.count())};
}

// The clock spans only about 1678 to 2261; a date beyond (4001-01-01 is common as "never") is
// the clock's nearest moment, which compares the same way with any moment of these centuries.
inline std::chrono::system_clock::time_point momentOf(Date date) {
    using Clock = std::chrono::system_clock;
    const double limit = std::chrono::duration<double>(Clock::duration::max()).count() * 0.999;
    const double sinceEpoch = std::clamp(date.secondsSinceReference +
                                             static_cast<double>(referenceDateSinceEpoch.count()),
                                         -limit, limit);
    return Clock::time_point(
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(sinceEpoch)));
}

} // namespace veltrane::plist
