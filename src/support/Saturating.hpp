#pragma once

#include <cstdint>
#include <limits>

namespace veltrane {

// a − b, held at the ends of the signed 64-bit range instead of wrapping: counts computed from
// settings values that no real configuration holds stay ordered rather than turn over.
inline std::int64_t subtractSaturating(std::int64_t a, std::int64_t b) {
    std::int64_t difference = 0;
    if (__builtin_sub_overflow(a, b, &difference)) {
        return b < 0 ? std::numeric_limits<std::int64_t>::max()
                     : std::numeric_limits<std::int64_t>::min();
    }
    return difference;
}

} // namespace veltrane
