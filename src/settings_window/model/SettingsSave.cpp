#include "settings_window/model/SettingsSave.hpp"

#include "agent/LaunchAgentSync.hpp"
#include "agent/Relaunch.hpp"
#include "agent/UserLaunchAgent.hpp"
#include "settings_window/model/FailureRecordingLog.hpp"
#include "settings_window/model/SettingsFileWriter.hpp"

namespace veltrane::settings_window {
namespace {

using namespace std::chrono_literals;

const char* text(bool value) {
    return value ? "true" : "false";
}

// Logs a switch that changed and queues one check for it.
void requestRunIfToggled(const platform::Platform& mac, const SaveHandlers& handlers,
                         std::string_view name, bool before, bool after) {
    if (before == after) {
        return;
    }
    mac.log.write("🔁 " + std::string(name) + " toggled (" + text(before) + " → " + text(after) +
                  ") — scheduling post-save runOnce");
    handlers.runLater(0ms, handlers.postRunOnceAfterSettingsSave);
}

struct HandOver {
    // The application ends: launchd takes over, or the agent it relaunched does.
    bool quit = false;
    std::optional<std::string> installFailure; // switched on, but the LaunchAgent is missing
};

// Keeps the per-user LaunchAgent in step with the saved switch and, when the switch changed,
// prepares the hand-over to or away from launchd. Runs the LaunchAgent's tools, so never on the
// main thread.
HandOver handOverLaunchAgent(const platform::Platform& mac, bool enabled, bool wasEnabled) {
    // The LaunchAgent operations only log why they failed; the log of this save tells it.
    FailureRecordingLog log(mac.log);
    const platform::Platform recorded{mac.paths, mac.users, mac.machine, mac.processes,
                                      mac.http,  log,       mac.clock};
    const agent::UserLaunchAgent launchAgent(recorded);
    // Switched off, the application ends once the next one is on its way, whoever started it:
    // the relaunch starts before the bootout, which ends an agent that launchd started. Without
    // a relaunch on its way, it stays.
    const bool switchedOff = wasEnabled && !enabled && !agent::systemLaunchAgentExists(recorded);
    const bool relaunched = switchedOff && agent::relaunchApp(recorded);
    if (relaunched) {
        mac.log.write("🔄 Veltrane LaunchAgent disabling — app will be relaunched in 3s");
    }
    HandOver handOver{.quit = relaunched, .installFailure = std::nullopt};
    const bool followsSwitch = agent::syncVeltraneLaunchAgent(recorded, launchAgent, enabled);
    if (!followsSwitch) {
        return handOver;
    }
    if (switchedOff) {
        launchAgent.removeUserLaunchAgent();
    }
    if (enabled && !wasEnabled) {
        launchAgent.installUserLaunchAgent();
        // Quitting without the LaunchAgent in place would leave the Mac without the agent.
        if (launchAgent.isInstalled()) {
            mac.log.write("🔄 Veltrane LaunchAgent enabled — quitting for clean handoff to "
                          "launchd");
            handOver.quit = true;
        }
    }
    // Forced out or not, the first synchronisation said already.
    ignoreResult(agent::syncVeltraneLaunchAgent(recorded, launchAgent, enabled));
    if (enabled && !launchAgent.isInstalled()) {
        handOver.installFailure = log.lastFailure().value_or(
            "The per-user LaunchAgent is missing after its installation.");
    }
    return handOver;
}

} // namespace

void saveSettings(const SettingsWindowModel& model, const platform::Platform& mac,
                  const SaveHandlers& handlers, InProgress running) {
    const auto& loaded = model.loaded();
    if (!model.isEditable() || !loaded) {
        return;
    }
    const auto& before = loaded->settings;
    const auto edited = *model.collect();
    if (const auto written = writeSettingsFile(mac, loaded->sourcePath, edited); !written) {
        handlers.out << "❌ Failed to save settings: " << written.error().message << std::endl;
        handlers.showFailure("Could Not Save Settings", written.error().message);
        return;
    }
    handlers.out << "✅ Settings saved to plist at " << loaded->sourcePath << std::endl;

    requestRunIfToggled(mac, handlers, "enableEnrollmentGracePeriod",
                        before.main().enableEnrollmentGracePeriod,
                        edited.main().enableEnrollmentGracePeriod);
    requestRunIfToggled(mac, handlers, "enableMajorMode",
                        before.major().enableMajorMode.value_or(false),
                        edited.major().enableMajorMode.value_or(false));

    const bool enabled = edited.main().enableVeltraneLaunchAgent;
    const bool wasEnabled = before.main().enableVeltraneLaunchAgent;
    handlers.offMainThread.run(
        [mac, enabled, wasEnabled] { return handOverLaunchAgent(mac, enabled, wasEnabled); },
        [handlers, running](const HandOver& handOver) {
            handlers.closeWindow();
            if (handOver.quit) {
                handlers.runLater(300ms, handlers.terminateApp);
            }
            if (handOver.installFailure) {
                handlers.showFailure("Could Not Install the LaunchAgent", *handOver.installFailure);
            }
        },
        // The settings are saved; what became of the LaunchAgent is not known.
        [handlers, running](const Error& error) {
            handlers.closeWindow();
            handlers.showFailure("Could Not Update the LaunchAgent", error.message);
        });
}

} // namespace veltrane::settings_window
