#include "tools/MaintenanceActions.hpp"

#include "agent/Notifications.hpp"
#include "agent/UserLaunchAgent.hpp"
#include "platform/SystemTools.hpp"
#include "settings/ResourcePaths.hpp"
#include "settings/SettingsLoader.hpp"
#include "settings_window/model/LocalizedText.hpp"
#include "settings_window/model/PresentedSettings.hpp"

namespace veltrane::tools {

using settings_window::AlertStyle;
using settings_window::LocalizedText;
namespace {

constexpr std::chrono::milliseconds terminationDelay{300};

constexpr LocalizedText nudgeClearedTitle{"settings.extras.alert.nudgeCleared.title",
                                          "Nudge Cleared"};
constexpr LocalizedText nudgeClearedBody{
    "settings.extras.alert.nudgeCleared.body",
    "Nudge has been temporarily disabled. It will resume at the next scheduled run."};
constexpr LocalizedText confirmTitle{"settings.help.reset.confirm.title",
                                     "Reset Veltrane Settings?"};
constexpr LocalizedText confirmBody{
    "settings.help.reset.confirm.body",
    "This will erase all current settings and restore Veltrane to its default configuration. "
    "This cannot be undone."};
constexpr LocalizedText resetButton{"settings.help.resetButton", "Reset"};
constexpr LocalizedText cancelButton{"settings.help.reset.cancelButton", "Cancel"};
constexpr LocalizedText resetFailedTitle{"settings.help.reset.error.title", "Reset Failed"};
constexpr LocalizedText resetFailedBody{"settings.help.reset.error.body",
                                        "Veltrane settings could not be reset.\n\n%@"};
constexpr LocalizedText resetFailedGenericBody{"settings.help.reset.error.genericBody",
                                               "Veltrane settings could not be reset."};

// Stops Nudge and unloads its LaunchAgent for the user the application runs as; why a tool could
// not do its part. Their exit statuses tell nothing: killall fails when no Nudge runs.
std::vector<std::string> stopNudge(const platform::Platform& mac) {
    std::vector<std::string> failures;
    const auto run = [&](std::string tool, std::vector<std::string> arguments) {
        const auto ran = mac.processes.run(
            {std::move(tool), std::move(arguments), platform::ProcessOutput::Discard,
             platform::ProcessOutput::Discard, platform::systemToolTimeLimit});
        if (!ran) {
            failures.push_back(ran.error().message);
        }
    };
    run(platform::systemTool.killall, {"Nudge"});
    if (const auto user = mac.users.processUser()) {
        const auto agent = platform::homeFolderOf(mac.users, user->name) +
                           std::string(settings::nudgeLaunchAgentInHome);
        if (mac.paths.exists(agent)) {
            run(platform::systemTool.launchctl, {"unload", "-w", agent});
        }
    }
    return failures;
}

} // namespace

void MaintenanceActions::clearNudge(settings_window::InProgress running) {
    context_.offMainThread.run(
        [&mac = context_.mac] { return stopNudge(mac); },
        [this, running](const std::vector<std::string>& failures) { showNudgeCleared(failures); },
        [this, running](const Error& error) { showNudgeCleared({error.message}); });
}

void MaintenanceActions::showNudgeCleared(const std::vector<std::string>& failures) {
    const auto& mac = context_.mac;
    const settings::Localization texts(mac);
    if (!failures.empty()) {
        std::string body;
        for (const auto& failure : failures) {
            mac.log.write("❌ Clear Nudge: " + failure);
            body += (body.empty() ? "" : "\n") + failure;
        }
        prompts_.showAlert({AlertStyle::Critical, "Could Not Clear Nudge", body});
        return;
    }
    mac.log.write("✅ Nudge cleared via Clear Nudge button");
    prompts_.showAlert({AlertStyle::Informational, localized(texts, nudgeClearedTitle),
                        localized(texts, nudgeClearedBody)});
}

void MaintenanceActions::checkForAppUpdates() {
    context_.checkForAppUpdates();
}

void MaintenanceActions::resetVeltraneSettingsTapped() {
    const auto presented = context_.presented();
    if (!presented.isEditable || !presented.loadedPlistPath) {
        return;
    }
    const settings::Localization texts(context_.mac);
    prompts_.confirm({AlertStyle::Warning, localized(texts, confirmTitle),
                      localized(texts, confirmBody), localized(texts, resetButton),
                      localized(texts, cancelButton)},
                     [this, path = *presented.loadedPlistPath](bool confirmed) {
                         if (confirmed) {
                             performReset(path);
                         }
                     });
}

void MaintenanceActions::performReset(const std::string& path) {
    const auto& mac = context_.mac;
    if (mac.paths.exists(path)) {
        std::error_code error;
        std::filesystem::remove(mac.paths.onHost(path), error);
        if (error) {
            showResetFailed("cannot remove " + path + ": " + error.message());
            return;
        }
    }
    if (!settings::AppSettingsLoader(mac).writeDefaultSettingsPlistIfMissing()) {
        showResetFailed(std::nullopt);
        return;
    }
    mac.log.write("✅ Veltrane settings reset to defaults at " + path);
    context_.relaunch();
    context_.closeWindow();
    const auto relaunched = [this] {
        context_.post(agent::triggerRunOnceAfterSettingsSave);
        context_.mac.log.write("🔄 Veltrane settings reset — relaunching in 3s");
        prompts_.runLater(terminationDelay, context_.quit);
    };
    context_.offMainThread.run(
        [&mac] {
            if (!agent::systemLaunchAgentExists(mac)) {
                agent::UserLaunchAgent(mac).removeUserLaunchAgent();
            }
        },
        relaunched,
        // Logged; the settings are reset and the relaunch started all the same.
        [relaunched](const Error&) { relaunched(); });
}

void MaintenanceActions::showResetFailed(const std::optional<std::string>& error) {
    const settings::Localization texts(context_.mac);
    prompts_.showAlert({AlertStyle::Critical, localized(texts, resetFailedTitle),
                        error ? localized(texts, resetFailedBody, {*error})
                              : localized(texts, resetFailedGenericBody)});
}

} // namespace veltrane::tools
