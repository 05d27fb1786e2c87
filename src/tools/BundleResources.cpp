#include "tools/BundleResources.hpp"

#include "platform/Platform.hpp"
#include "settings/DeploymentConfiguration.hpp"

namespace veltrane::tools {

std::optional<std::string> bundleResource(const platform::Platform& mac, std::string_view file) {
    auto path = mac.paths.bundleResources() + "/" + std::string(file);
    if (!mac.paths.exists(path)) {
        return std::nullopt;
    }
    return path;
}

std::string archivePassword(const platform::Platform& mac) {
    return settings::readDeploymentConfiguration(mac).archivePassword.value_or("");
}

} // namespace veltrane::tools
