/*
 * Reads the bundle's Deployment.plist by walking deploymentItems. Each present value is checked
 * against its item's form with misfit and stored through the item's member pointer.
 * deploymentProblems applies the same checks to a dictionary given for a build, and also refuses
 * unknown keys and the items the build supplies itself. signingTeam falls back to the default team
 * when none is configured.
 */
#include "settings/DeploymentConfiguration.hpp"

#include "platform/Http.hpp"
#include "platform/Platform.hpp"
#include "platform/PlistFiles.hpp"
#include "support/PlainName.hpp"

#include <algorithm>

namespace veltrane::settings {
namespace {

bool isHttpsAddress(const std::string& text) {
    return text.starts_with("https://") && platform::isValidUrl(text);
}

// Apple's team identifiers: ten upper-case letters and digits.
constexpr bool isTeamIdentifier(std::string_view text) {
    return text.size() == 10 && std::ranges::all_of(text, [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
}
// Holds the built-in default to the same form a file's TeamIdentifier item must have, checked at
// compile time.
static_assert(isTeamIdentifier(defaultTeamIdentifier));

// Why the value does not have the item's form, never quoting it; none when it does.
std::optional<std::string> misfit(const DeploymentItem& item, const plist::Value& value) {
    // A value that is not a string gives null here, so it fails every form, Text included.
    const auto* text = value.as<std::string>();
    switch (item.form) {
    case DeploymentForm::Text:
        return text ? std::nullopt : std::optional<std::string>("must be a string");
    case DeploymentForm::HeaderValue:
        return text && !text->empty() && !holdsControlCharacter(*text)
                   ? std::nullopt
                   : std::optional<std::string>(
                         "must be a string, not empty and without a line break or other control "
                         "character");
    case DeploymentForm::TeamIdentifier:
        return text && isTeamIdentifier(*text)
                   ? std::nullopt
                   : std::optional<std::string>("must be ten upper-case letters and digits");
    case DeploymentForm::FeedAddress:
        return text && isHttpsAddress(*text)
                   ? std::nullopt
                   : std::optional<std::string>("must be an https:// address");
    case DeploymentForm::ServiceAddress:
        // The trailing slash is required because the service's paths are added directly onto this
        // address.
        return text && text->ends_with('/') && isHttpsAddress(*text)
                   ? std::nullopt
                   : std::optional<std::string>("must be an https:// address ending in /");
    }
    // Reached only for a form value outside the enumerators, since each case returns.
    return "has a form the program does not know";
}

} // namespace

std::string signingTeam(const DeploymentConfiguration& deployment) {
    return deployment.teamIdentifier.value_or(std::string(defaultTeamIdentifier));
}

DeploymentConfiguration readDeploymentConfiguration(const platform::Platform& mac) {
    const auto dictionary = platform::readPlistDictionary(
        mac.paths.file(mac.paths.bundleResources() + "/Deployment.plist"));
    DeploymentConfiguration configuration;
    if (dictionary) {
        for (const auto& item : deploymentItems) {
            const auto value = dictionary->find(item.key);
            if (value == dictionary->end()) {
                continue;
            }
            // A misfit value is logged by key and reason only, never by content, because some
            // items are secrets. The item then stays unconfigured.
            if (const auto why = misfit(item, value->second)) {
                mac.log.write("❌ Deployment.plist: " + std::string(item.key) + " " + *why +
                              " – not used");
                continue;
            }
            // misfit has passed, so for every form the value holds a string here.
            configuration.*item.member = *value->second.as<std::string>();
        }
    }
    return configuration;
}

std::string signingTeam(const platform::Platform& mac) {
    return signingTeam(readDeploymentConfiguration(mac));
}

std::vector<std::string> deploymentProblems(const plist::Dictionary& given) {
    std::vector<std::string> problems;
    for (const auto& [key, value] : given) {
        // Each given key is matched against deploymentItems by name. Unknown keys, build-supplied
        // items and malformed values each give one problem line.
        const auto item = std::ranges::find(deploymentItems, key, &DeploymentItem::key);
        if (item == deploymentItems.end()) {
            problems.push_back(key + " is not a deployment key");
        } else if (item->source == DeploymentSource::Build) {
            problems.push_back(key + " is the build's own: give it with VELTRANE_ARCHIVE_PASSWORD");
        } else if (const auto why = misfit(*item, value)) {
            problems.push_back(key + " " + *why);
        }
    }
    return problems;
}

} // namespace veltrane::settings
