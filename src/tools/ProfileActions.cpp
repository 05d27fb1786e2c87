#include "tools/ProfileActions.hpp"

#include "engine/NotifierDialogs.hpp"
#include "platform/Files.hpp"
#include "settings_window/model/LocalizedText.hpp"
#include "tools/BundleResources.hpp"
#include "tools/ExportAlerts.hpp"

namespace veltrane::tools {

using settings_window::AlertStyle;
using settings_window::FilePanel;
using settings_window::LocalizedText;

namespace {

constexpr LocalizedText exportPrompt{"settings.extras.panel.export", "Export"};
constexpr LocalizedText notFoundTitle{"settings.extras.alert.profileNotFound.title",
                                      "Profile Not Found"};
constexpr LocalizedText notFoundBody{
    "settings.extras.alert.profileNotFound.body",
    "\"%@\" could not be located in the app bundle's Resources folder."};
constexpr std::string_view profilesPane =
    "x-apple.systempreferences:com.apple.preferences.configurationprofiles";

constexpr PppcProfile full{
    "Veltrane PPPC Profile.mobileconfig",
    "Veltrane PPPC Profile.mobileconfig",
    {"settings.extras.panel.exportProfile.title", "Export Veltrane Profile"},
    {"settings.extras.panel.exportProfile.message", "Choose where to save the PPPC profile"},
    "✅ Profile exported to ",
    "❌ Failed to export profile: ",
};

constexpr PppcProfile notificationsOnly{
    "Veltrane PPPC Notifications Only Profile.mobileconfig",
    "Veltrane PPPC Notifications Only.mobileconfig",
    {"settings.extras.panel.exportNotificationsProfile.title", "Export Notifications Profile"},
    {"settings.extras.panel.exportNotificationsProfile.message",
     "Choose where to save the Notifications PPPC profile"},
    "✅ Notifications profile exported to ",
    "❌ Failed to export notifications profile: ",
};

} // namespace

const PppcProfile& pppcProfile(PppcProfileKind kind) {
    return kind == PppcProfileKind::Full ? full : notificationsOnly;
}

Expected<Done> copyProfile(const platform::MacPaths& paths, std::string_view source,
                           std::string_view destination) {
    const auto from = paths.onHost(source);
    const auto to = paths.onHost(destination);
    std::error_code error;
    if (std::filesystem::equivalent(from, to, error)) {
        return Error{"cannot export " + std::string(source) + " over itself"};
    }
    auto content = platform::readFile(paths.file(source));
    if (!content) {
        return content.error();
    }
    return platform::writeFileAtomically(paths.file(destination), *content);
}

void ProfileActions::exportVeltraneProfile() {
    exportProfile(full);
}

void ProfileActions::exportNotificationsProfile() {
    exportProfile(notificationsOnly);
}

void ProfileActions::installNotificationsProfile() {
    const auto profile = locate(notificationsOnly);
    if (!profile) {
        return;
    }
    // macOS shows the profile for review; the user installs it in System Settings. Neither call
    // is waited for, and neither failure stops the other.
    for (const auto& argument : {*profile, std::string(profilesPane)}) {
        engine::openPath(context_.mac, argument);
    }
    context_.mac.log.write("✅ Notifications profile opened for installation");
}

void ProfileActions::exportProfile(const PppcProfile& profile) {
    const auto source = locate(profile);
    if (!source) {
        return;
    }
    const settings::Localization texts(context_.mac);
    const FilePanel panel{localized(texts, profile.panelTitle),
                          localized(texts, profile.panelMessage), localized(texts, exportPrompt),
                          std::string(profile.proposedName)};
    prompts_.choosePath(panel, [this, &profile, source = *source](auto path) {
        if (!path) {
            return;
        }
        const auto copied = copyProfile(context_.mac.paths, source, *path);
        if (!copied) {
            context_.mac.log.write(std::string(profile.failureLine) + copied.error().message);
            prompts_.showAlert(exportFailureAlert(copied.error().message));
            return;
        }
        context_.mac.log.write(std::string(profile.successLine) + *path);
        prompts_.showAlert(exportSuccessAlert(*path));
    });
}

std::optional<std::string> ProfileActions::locate(const PppcProfile& profile) {
    if (auto path = bundleResource(context_.mac, profile.resource)) {
        return path;
    }
    context_.mac.log.write("❌ " + std::string(profile.resource) +
                           " not found in app bundle Resources");
    const settings::Localization texts(context_.mac);
    prompts_.showAlert({AlertStyle::Critical, localized(texts, notFoundTitle),
                        localized(texts, notFoundBody, {std::string(profile.resource)})});
    return std::nullopt;
}

} // namespace veltrane::tools
