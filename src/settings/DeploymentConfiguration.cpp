#include "settings/DeploymentConfiguration.hpp"

#include "platform/PlistFiles.hpp"

namespace veltrane::settings {

DeploymentConfiguration readDeploymentConfiguration(const platform::Platform& mac) {
    const auto dictionary = platform::readPlistDictionary(
        mac.paths.file(mac.paths.bundleResources() + "/Deployment.plist"));
    const auto text = [&](std::string_view key) {
        return dictionary ? plist::valueOf<std::string>(*dictionary, key) : std::nullopt;
    };
    return DeploymentConfiguration{
        .primaryServiceURL = text("PrimaryServiceURL"),
        .fallbackServiceURL = text("FallbackServiceURL"),
        .serviceAppKey = text("ServiceAppKey"),
        .archivePassword = text("ArchivePassword"),
        .updateFeedURL = text("UpdateFeedURL"),
    };
}

} // namespace veltrane::settings
