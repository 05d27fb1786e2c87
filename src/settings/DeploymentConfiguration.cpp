#include "settings/DeploymentConfiguration.hpp"

#include "platform/Http.hpp"
#include "platform/Platform.hpp"
#include "platform/PlistFiles.hpp"

#include <algorithm>

namespace veltrane::settings {
namespace {

bool isHttpsAddress(const std::string& text) {
    return text.starts_with("https://") && platform::isValidUrl(text);
}

// Why the value does not have the item's form; none when it does.
std::optional<std::string> misfit(const DeploymentItem& item, const plist::Value& value) {
    const auto* text = value.as<std::string>();
    switch (item.form) {
    case DeploymentForm::BuildsOwn:
        return "is the build's own: give it with VELTRANE_ARCHIVE_PASSWORD";
    case DeploymentForm::Text:
        return text ? std::nullopt : std::optional<std::string>("must be a string");
    case DeploymentForm::FeedAddress:
        return text && isHttpsAddress(*text)
                   ? std::nullopt
                   : std::optional<std::string>("must be an https:// address");
    case DeploymentForm::ServiceAddress:
        return text && text->ends_with('/') && isHttpsAddress(*text)
                   ? std::nullopt
                   : std::optional<std::string>("must be an https:// address ending in /");
    }
    return "has a form the program does not know";
}

} // namespace

DeploymentConfiguration readDeploymentConfiguration(const platform::Platform& mac) {
    const auto dictionary = platform::readPlistDictionary(
        mac.paths.file(mac.paths.bundleResources() + "/Deployment.plist"));
    DeploymentConfiguration configuration;
    if (dictionary) {
        for (const auto& item : deploymentItems) {
            configuration.*item.member = plist::valueOf<std::string>(*dictionary, item.key);
        }
    }
    return configuration;
}

std::vector<std::string> deploymentProblems(const plist::Dictionary& given) {
    std::vector<std::string> problems;
    for (const auto& [key, value] : given) {
        const auto item = std::ranges::find(deploymentItems, key, &DeploymentItem::key);
        if (item == deploymentItems.end()) {
            problems.push_back(key + " is not a deployment key");
        } else if (const auto why = misfit(*item, value)) {
            problems.push_back(key + " " + *why);
        }
    }
    return problems;
}

} // namespace veltrane::settings
