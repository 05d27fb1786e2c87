#include "agent/OffMainThread.hpp"

#include "support/LogText.hpp"

#include <exception>
#include <string>

namespace veltrane::agent {

Error backgroundWorkFailure(platform::Log& log) {
    std::string what = "an exception of unknown type";
    try {
        throw;
    } catch (const std::exception& thrown) {
        what = thrown.what();
    } catch (...) {
    }
    Error error{"The work ended with an error: " + asOneLogLine(what), what};
    log.write("❌ Background work failed: " + asOneLogLine(what));
    return error;
}

} // namespace veltrane::agent
