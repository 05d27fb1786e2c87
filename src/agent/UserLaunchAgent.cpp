#include "agent/UserLaunchAgent.hpp"

#include "agent/AppExecutable.hpp"
#include "agent/LaunchAgentTexts.hpp"
#include "agent/Launchctl.hpp"
#include "engine/LaunchAgentFile.hpp"
#include "settings/DeploymentConfiguration.hpp"
#include "support/LogText.hpp"
#include "support/Utf8.hpp"

#include <filesystem>
#include <system_error>

namespace veltrane::agent {
namespace {

constexpr std::string_view unknownUserLine =
    "❌ The process's user is not in the user database — no Veltrane LaunchAgent to manage";

} // namespace

bool systemLaunchAgentExists(const platform::Platform& mac) {
    if (!mac.paths.exists(systemLaunchAgentPath)) {
        return false;
    }
    mac.log.write("ℹ️  System-level Veltrane LaunchAgent detected at " +
                  std::string(systemLaunchAgentPath) + " — user-level management disabled");
    return true;
}

const std::optional<UserLaunchAgent::Target>& UserLaunchAgent::target() const {
    std::call_once(looked_, [this] {
        // Without the database's entry the home folder would be empty and the path the
        // system-level agent's.
        if (const auto user = mac_.users.processUser()) {
            target_ = Target{user->name, user->home + std::string(systemLaunchAgentPath),
                             "gui/" + std::to_string(user->uid)};
        }
    });
    return target_;
}

void UserLaunchAgent::installUserLaunchAgent() const {
    const auto& agent = target();
    if (!agent) {
        mac_.log.write(unknownUserLine);
        return;
    }
    if (mac_.paths.exists(agent->path)) {
        mac_.log.write("ℹ️  Veltrane LaunchAgent already installed at " + agent->path);
        return;
    }
    const auto text =
        standardLaunchAgentPlistXML(appExecutablePath(mac_), settings::signingTeam(mac_));
    if (!isValidUtf8(text)) {
        mac_.log.write("❌ Failed to encode Veltrane LaunchAgent plist as UTF-8");
        return;
    }
    const engine::LaunchAgentFileLines lines{
        .folderCreated = [](const std::string& folder) { return "✅ Created directory " + folder; },
        .folderFailed =
            [](const std::string& folder, const Error& error) {
                return "❌ Could not create " + folder + ": " +
                       (error.cause.empty() ? error.message : error.cause);
            },
        .writeFailed =
            [](const Error& error) {
                return "❌ Failed to write Veltrane LaunchAgent plist: " + error.message;
            },
    };
    if (!engine::writeLaunchAgentFile(mac_, agent->user, agent->path, text, lines)) {
        return;
    }
    mac_.log.write("✅ Wrote Veltrane LaunchAgent plist to " + agent->path);
    const auto bootstrapped = runLaunchctl(mac_, {"bootstrap", agent->domain, agent->path});
    if (bootstrapped && bootstrapped->status == 0) {
        mac_.log.write("✅ Veltrane LaunchAgent bootstrapped");
        return;
    }
    if (bootstrapped) {
        const auto line = "❌ Veltrane LaunchAgent bootstrap failed with status " +
                          std::to_string(bootstrapped->status);
        const auto& output = bootstrapped->output;
        mac_.log.write(output.text.empty()
                           ? line
                           : logEntryShowing(line + ": ", output.text, output.dropped,
                                             TextPlacement::OnHeadingLine));
    }
    // A file in place counts as installed: without it the next sync bootstraps again.
    if (removeFile(agent->path)) {
        mac_.log.write(
            "↩️  Removed the Veltrane LaunchAgent plist that was not bootstrapped — "
            "the next sync tries again");
    }
}

bool UserLaunchAgent::removeFile(const std::string& path) const {
    std::error_code error;
    std::filesystem::remove(mac_.paths.onHost(path), error);
    if (error) {
        mac_.log.write("❌ Failed to remove Veltrane LaunchAgent plist: " + error.message());
        return false;
    }
    return true;
}

bool UserLaunchAgent::isInstalled() const {
    const auto& agent = target();
    return agent && mac_.paths.exists(agent->path);
}

void UserLaunchAgent::removeUserLaunchAgent() const {
    const auto& agent = target();
    if (!agent) {
        mac_.log.write(unknownUserLine);
        return;
    }
    if (!mac_.paths.exists(agent->path)) {
        mac_.log.write("ℹ️  Veltrane LaunchAgent plist not present — nothing to remove");
        return;
    }
    if (!removeFile(agent->path)) {
        return;
    }
    mac_.log.write("✅ Removed Veltrane LaunchAgent plist");
    // The file is gone, so launchd will not start the agent again; a failure is logged.
    ignoreResult(runLaunchctl(
        mac_, {"bootout", agent->domain + "/" + std::string(veltraneLaunchAgentLabel)}));
}

} // namespace veltrane::agent
