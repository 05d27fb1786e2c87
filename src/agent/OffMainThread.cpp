#include "agent/OffMainThread.hpp"

#include "platform/CaughtException.hpp"
#include "support/LogText.hpp"

namespace veltrane::agent {

Error backgroundWorkFailure(platform::Log& log) noexcept {
    auto what = platform::logCaughtException(log, "❌ Background work failed: ");
    try {
        return Error{"The work ended with an error: " + asOneLogLine(what), std::move(what)};
    } catch (...) {
        return Error{};
    }
}

} // namespace veltrane::agent
