#include "platform/CaughtException.hpp"

#include "support/LogText.hpp"

#include <exception>

namespace veltrane::platform {

std::string logCaughtException(Log& log, std::string_view prefix) noexcept {
    std::string what;
    try {
        try {
            throw;
        } catch (const std::exception& thrown) {
            what = thrown.what();
        } catch (...) {
            what = "an exception of unknown type";
        }
        log.write(std::string(prefix) + asOneLogLine(what));
    } catch (...) {
        // The log or the memory failed: the caller still hears what is known.
    }
    return what;
}

} // namespace veltrane::platform
