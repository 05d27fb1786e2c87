#pragma once

#include "platform/PlatformFwd.hpp"
#include "platform/PrintedText.hpp"

#include <optional>
#include <string>
#include <vector>

namespace veltrane::agent {

struct LaunchctlResult {
    int status = 0; // the exit status, or the signal that ended it
    // Standard output, then standard error, trimmed, as far as they were kept.
    platform::PrintedText output;
};

// Runs /bin/launchctl with the arguments to its end and logs what it printed. None when it could
// not be started or was stopped at the system tools' time limit, which is logged.
[[nodiscard]] std::optional<LaunchctlResult>
runLaunchctl(const platform::Platform& mac, const std::vector<std::string>& arguments);

} // namespace veltrane::agent
