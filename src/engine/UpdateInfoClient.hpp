#pragma once

#include "engine/UpdateInfoReply.hpp"
#include "platform/PlatformFwd.hpp"
#include "settings/DeploymentConfiguration.hpp"
#include "settings/SettingsTree.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::engine {

struct UpdateServiceTimeouts {
    std::chrono::milliseconds idle{20'000};  // a request without progress ends as timed out
    std::chrono::milliseconds reply{25'000}; // the hard limit of the wait for each address
};

// The addresses to ask, in order: the settings' own (trimmed of blanks and tabs, when any is
// left), then the deployment's primary and fallback addresses that are configured.
std::vector<std::string> serviceAddressChain(const std::optional<std::string>& customEngineURL,
                                             const settings::DeploymentConfiguration& deployment);

// Asks the update-information service for the target version, one address after the other, for
// one run. Blocks while it waits for each reply.
class UpdateInfoClient {
public:
    UpdateInfoClient(const platform::Platform& mac, const settings::MainSettings& main,
                     settings::DeploymentConfiguration deployment,
                     UpdateServiceTimeouts timeouts = {});

    // `osVersion` is the API version text. No result when the Mac is offline, the service
    // refused, or no address gave both the version and its release date.
    [[nodiscard]] std::optional<VeltraneAPIResult> fetchUpdateInfo(const std::string& osVersion);

private:
    // The verdict on the reply from `url`, or none when no reply came within the wait.
    [[nodiscard]] std::optional<ReplyVerdict> ask(const std::string& url, std::size_t position);

    const platform::Platform& mac_;
    std::optional<std::string> customEngineURL_;
    settings::DeploymentConfiguration deployment_;
    UpdateServiceTimeouts timeouts_;
    // The chain's last reply body that read as text, which the forbidden test of a body that does
    // not read as text looks at.
    std::string lastRawResponse_;
};

} // namespace veltrane::engine
