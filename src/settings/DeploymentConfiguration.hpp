#pragma once

#include "platform/Platform.hpp"

#include <optional>
#include <string>

namespace veltrane::settings {

// What the deployment supplies with the bundle (Contents/Resources/Deployment.plist). An item the
// file lacks, or holds as anything but a string, is not configured. The key and the password are
// secrets: never logged, shown or put on a command line.
struct DeploymentConfiguration {
    std::optional<std::string> primaryServiceURL;
    std::optional<std::string> fallbackServiceURL;
    std::optional<std::string> serviceAppKey;
    std::optional<std::string> archivePassword;
    std::optional<std::string> updateFeedURL;
};

// Read afresh at each call; a missing or unreadable file configures nothing.
DeploymentConfiguration readDeploymentConfiguration(const platform::Platform& mac);

} // namespace veltrane::settings
