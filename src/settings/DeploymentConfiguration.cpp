#include "settings/DeploymentConfiguration.hpp"

#include "platform/Files.hpp"
#include "plist/Codec.hpp"

namespace veltrane::settings {

DeploymentConfiguration readDeploymentConfiguration(const platform::Platform& mac) {
    const auto data =
        platform::readFile(mac.paths.onHost(mac.paths.bundleResources() + "/Deployment.plist"));
    const auto root = data ? plist::parse(*data) : Expected<plist::Value>(data.error());
    const auto* dictionary = root ? root->as<plist::Dictionary>() : nullptr;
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
