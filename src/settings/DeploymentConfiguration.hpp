#pragma once

#include "platform/PlatformFwd.hpp"
#include "plist/Value.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// What a deployment item's value must be.
enum class DeploymentForm {
    ServiceAddress, // an https:// address ending in /, to which the service's paths are added
    FeedAddress,    // an https:// address
    Text,           // any string
    BuildsOwn,      // the build's own value, which no deployment file gives
};

struct DeploymentItem {
    std::string_view key;
    std::optional<std::string> DeploymentConfiguration::*member;
    DeploymentForm form;
};

inline constexpr std::array deploymentItems{
    DeploymentItem{"PrimaryServiceURL", &DeploymentConfiguration::primaryServiceURL,
                   DeploymentForm::ServiceAddress},
    DeploymentItem{"FallbackServiceURL", &DeploymentConfiguration::fallbackServiceURL,
                   DeploymentForm::ServiceAddress},
    DeploymentItem{"ServiceAppKey", &DeploymentConfiguration::serviceAppKey, DeploymentForm::Text},
    DeploymentItem{"ArchivePassword", &DeploymentConfiguration::archivePassword,
                   DeploymentForm::BuildsOwn},
    DeploymentItem{"UpdateFeedURL", &DeploymentConfiguration::updateFeedURL,
                   DeploymentForm::FeedAddress},
};

// Read afresh at each call; a missing or unreadable file configures nothing.
DeploymentConfiguration readDeploymentConfiguration(const platform::Platform& mac);

// What makes a deployment file's dictionary unfit for a bundle, one line a key, naming the key
// and never its value; none when it fits.
std::vector<std::string> deploymentProblems(const plist::Dictionary& given);

} // namespace veltrane::settings
