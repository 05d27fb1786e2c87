#pragma once

#include "platform/Platform.hpp"

#include <optional>
#include <string>
#include <vector>

namespace veltrane::agent {

// Runs /bin/launchctl with the arguments to its end and logs what it printed, standard output
// first and then standard error, trimmed; output that is not UTF-8 counts as empty. The exit
// status, or the signal that ended it; none when it could not be started, which is logged.
std::optional<int> runLaunchctl(const platform::Platform& mac,
                                const std::vector<std::string>& arguments);

} // namespace veltrane::agent
