#pragma once

#include <cstdint>

namespace veltrane::engine {

// How a Major Mode run ended; on all but `handled` the caller runs the minor engine after it.
enum class MajorEngineResult : std::uint8_t {
    handled,
    alreadyOnTargetMajor,
    deviceNewerThanTarget,
    fatalError,
    count, // no result: the number of those above, which tables by result are sized by
};

} // namespace veltrane::engine
