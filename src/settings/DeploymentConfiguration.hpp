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
// file lacks, or holds in another form than its own (deploymentItems), is not configured. The key
// and the password are secrets: never logged, shown or put on a command line.
struct DeploymentConfiguration {
    std::optional<std::string> primaryServiceURL;
    std::optional<std::string> fallbackServiceURL;
    std::optional<std::string> serviceAppKey;
    std::optional<std::string> archivePassword;
    std::optional<std::string> updateFeedURL;
    // The team of the certificate that signs the bundle, which its LaunchAgents and its full PPPC
    // profile name as the code they trust (signingTeam).
    std::optional<std::string> teamIdentifier;
};

// The team the bundle is signed by when the deployment names none.
inline constexpr std::string_view defaultTeamIdentifier = "K3TW9R7Q2D";

// The deployment's team, or the default one.
std::string signingTeam(const DeploymentConfiguration& deployment);

// What a deployment item's value must be, a string in each case.
enum class DeploymentForm {
    ServiceAddress, // an https:// address ending in /, to which the service's paths are added
    FeedAddress,    // an https:// address
    HeaderValue,    // not empty, and no line break or other control character: sent as a header
    TeamIdentifier, // ten upper-case letters and digits, as Apple gives a team's identifier
    Text,           // any string
};

// Where an item of the bundle's Deployment.plist comes from.
enum class DeploymentSource {
    DeploymentFile, // the deployment's file given to the build
    Build,          // the build's own value, which no deployment file gives
};

struct DeploymentItem {
    std::string_view key;
    std::optional<std::string> DeploymentConfiguration::*member;
    DeploymentForm form;
    DeploymentSource source;
};

inline constexpr std::array deploymentItems{
    DeploymentItem{"PrimaryServiceURL", &DeploymentConfiguration::primaryServiceURL,
                   DeploymentForm::ServiceAddress, DeploymentSource::DeploymentFile},
    DeploymentItem{"FallbackServiceURL", &DeploymentConfiguration::fallbackServiceURL,
                   DeploymentForm::ServiceAddress, DeploymentSource::DeploymentFile},
    DeploymentItem{"ServiceAppKey", &DeploymentConfiguration::serviceAppKey,
                   DeploymentForm::HeaderValue, DeploymentSource::DeploymentFile},
    DeploymentItem{"ArchivePassword", &DeploymentConfiguration::archivePassword,
                   DeploymentForm::Text, DeploymentSource::Build},
    DeploymentItem{"UpdateFeedURL", &DeploymentConfiguration::updateFeedURL,
                   DeploymentForm::FeedAddress, DeploymentSource::DeploymentFile},
    DeploymentItem{"TeamIdentifier", &DeploymentConfiguration::teamIdentifier,
                   DeploymentForm::TeamIdentifier, DeploymentSource::DeploymentFile},
};

// Read afresh at each call; a missing or unreadable file configures nothing. An item in another
// form than its own is not configured, and the log names its key and what is wrong with it.
DeploymentConfiguration readDeploymentConfiguration(const platform::Platform& mac);

// The team of the bundle's Deployment.plist, or the default one.
std::string signingTeam(const platform::Platform& mac);

// What makes a deployment file's dictionary unfit for a bundle, one line a key, naming the key
// and never its value; none when it fits. The same rules as readDeploymentConfiguration's.
std::vector<std::string> deploymentProblems(const plist::Dictionary& given);

} // namespace veltrane::settings
