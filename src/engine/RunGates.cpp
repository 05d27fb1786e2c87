/*
 * Start-of-run checks that decide whether a run goes on: the notifier application exists, the
 * system is not a beta, and the process user is a person known to the user database. Each check
 * writes its own log line when it stops the run, and none changes any state.
 */
#include "engine/RunGates.hpp"

#include "engine/ToolRun.hpp"
#include "platform/SystemTools.hpp"
#include "settings/ResourcePaths.hpp"
#include "support/Utf8.hpp"

#include <filesystem>

namespace veltrane::engine {

bool notifierExists(const platform::Platform& mac,
                    const std::vector<settings::BrandingSettings>& branding,
                    std::string_view notFoundLine) {
    const auto path = settings::ResourcePaths(mac).resolveNotifierPath(branding);
    if (mac.paths.exists(path)) {
        return true;
    }
    // The given line is followed directly by the resolved path, so the log shows where the lookup
    // went.
    mac.log.write(std::string(notFoundLine) + path);
    return false;
}

bool isBetaOS(const platform::Platform& mac) {
    const auto seedutil = runTool(mac,
                                  {platform::systemTool.seedutil,
                                   {"current"},
                                   platform::ProcessOutput::Capture,
                                   platform::ProcessOutput::Discard},
                                  platform::systemToolTimeLimit, "seedutil");
    // A seedutil that cannot start or hangs says nothing of a seed: the system counts as a
    // release.
    if (!seedutil || !isValidUtf8(seedutil->standardOutput) ||
        seedutil->standardOutput.find("YES") == std::string::npos) {
        return false;
    }
    mac.log.write("Beta macOS detected; quitting.");
    return true;
}

std::optional<RunUser> resolveRunUser(const platform::Platform& mac,
                                      const RunUserWording& wording) {
    const auto process = mac.users.processUser();
    const auto name = process ? process->name : std::string();
    // The login window's and setup assistant's accounts are refused before any lookup. A process
    // user that cannot be read gives an empty name, which still goes on to the lookup.
    if (name == "loginwindow" || name == "_mbsetupuser") {
        mac.log.write(wording.loginEnvironment);
        return std::nullopt;
    }
    const auto entry = mac.users.byName(name);
    if (!entry) {
        mac.log.write(std::string(wording.unknownUser) + (wording.namesUnknownUser ? name : ""));
        return std::nullopt;
    }
    mac.log.write(std::string(wording.found) + name + " UID: " + std::to_string(entry->uid));
    return RunUser{name, entry->uid};
}

} // namespace veltrane::engine
