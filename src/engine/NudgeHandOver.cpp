/*
 * Hands the Mac over to Nudge by writing its JSON configuration. Nudge is then either started
 * directly, unless pgrep finds it already running for the user, or run through a LaunchAgent
 * written into the user's home and loaded with launchctl. Both ways pass Nudge the configuration
 * as a file URL. Loading and unloading the agent start launchctl without waiting for it.
 */
#include "engine/NudgeHandOver.hpp"

#include "engine/LaunchAgentFile.hpp"
#include "engine/NudgeJSON.hpp"
#include "engine/ToolRun.hpp"
#include "platform/Files.hpp"
#include "platform/SystemTools.hpp"
#include "plist/Codec.hpp"
#include "settings/AppSettings.hpp"
#include "settings/ResourcePaths.hpp"

#include <cctype>
#include <cstdio>

namespace veltrane::engine {
namespace {

// launchctl, not waited for but stopped should it hang; a start that fails is logged. Whether it
// started.
[[nodiscard]] bool startLaunchctl(const platform::Platform& mac, std::vector<std::string> arguments,
                                  LogTag tag) {
    // The label names the subcommand, such as "launchctl load", for the tool's log lines.
    const auto label = "launchctl " + arguments.front();
    const auto started =
        startTool(mac,
                  {platform::systemTool.launchctl, std::move(arguments),
                   platform::ProcessOutput::Discard, platform::ProcessOutput::Discard},
                  platform::systemToolTimeLimit, label, tag);
    if (!started) {
        mac.log.write(tag.line("❌ ", "Failed to start launchctl: " + started.error().message));
    }
    return started.hasValue();
}

} // namespace

std::string fileURLText(std::string_view path) {
    // What a path may hold unencoded: unreserved characters, sub-delimiters, ":", "@" and "/".
    constexpr std::string_view plain = "-._~!$&'()*+,;=:@/";
    std::string url = "file://";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        // Limiting isalnum to bytes below 0x80 keeps a locale from passing non-ASCII bytes through
        // unencoded.
        if ((byte < 0x80 && std::isalnum(byte) != 0) || plain.find(c) != std::string_view::npos) {
            url += c;
        } else {
            // Room for "%", two hex digits and the terminating zero.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            url += escaped;
        }
    }
    return url;
}

std::vector<std::string> nudgeArguments(const std::string& configurationURL) {
    return {"-disable-random-delay", "-json-url", configurationURL};
}

// The agent runs Nudge only in graphical login sessions, at load and again every startInterval
// seconds, with the same arguments as a direct start.
plist::Dictionary nudgeLaunchAgent(const std::string& nudgeExecutable,
                                   const std::string& configurationURL,
                                   std::int64_t startInterval) {
    plist::Array program{nudgeExecutable};
    for (auto& argument : nudgeArguments(configurationURL)) {
        program.emplace_back(std::move(argument));
    }
    return {
        {"Label", "com.github.macadmins.Nudge"},  {"LimitLoadToSessionType", plist::Array{"Aqua"}},
        {"ProgramArguments", std::move(program)}, {"RunAtLoad", true},
        {"StartInterval", startInterval},
    };
}

Expected<Done> writeNudgeJSON(const platform::Platform& mac, const settings::AppSettings& settings,
                              const std::string& targetVersion,
                              const std::string& enforcementDate) {
    const settings::ResourcePaths paths(mac);
    const auto json =
        renderNudgeJSON(settings.nudge(), paths.resolveLogoPath(settings.Branding_Settings),
                        enforcementDate, targetVersion);
    // Written atomically, so Nudge never reads a half-written file.
    return platform::writeFileAtomically(mac.paths.file(paths.nudgeJSONPath()), json);
}

platform::ProcessRequest nudgeStart(const platform::Platform& mac) {
    const settings::ResourcePaths paths(mac);
    platform::ProcessRequest request{
        paths.resolveNudgeExecutablePath(), nudgeArguments(fileURLText(paths.nudgeJSONPath())),
        platform::ProcessOutput::Discard, platform::ProcessOutput::Discard};
    // The Mac is handed over to Nudge, which enforces on its own.
    request.outlivesThisProcess = true;
    return request;
}

void writeNudgeJSONAndLaunch(const platform::Platform& mac, const settings::AppSettings& settings,
                             const RunUser& user, const std::string& targetVersion,
                             const std::string& enforcementDate) {
    // Nudge is not started when the JSON could not be written, and a Nudge already running for the
    // user is not started again.
    if (const auto written = writeNudgeJSON(mac, settings, targetVersion, enforcementDate);
        !written) {
        mac.log.write("Failed to write Nudge JSON: " + written.error().message);
        return;
    }
    if (isNudgeRunning(mac, user.uid)) {
        mac.log.write("ℹ️  Nudge is already running for user " + user.name + " (uid " +
                      std::to_string(user.uid) + ") — skipping relaunch");
        return;
    }
    // Nudge's own start is not reported.
    platform::startUnobserved(mac.processes, nudgeStart(mac));
}

std::optional<std::string> installNudgeLaunchAgent(const platform::Platform& mac,
                                                   const settings::AppSettings& settings,
                                                   std::string_view user, LogTag tag) {
    const settings::ResourcePaths paths(mac);
    // The agent file goes into the named user's home, under the LaunchAgents path from the
    // settings.
    const auto file =
        platform::homeFolderOf(mac.users, user) + std::string(settings::nudgeLaunchAgentInHome);
    const auto agent =
        nudgeLaunchAgent(paths.resolveNudgeExecutablePath(), fileURLText(paths.nudgeJSONPath()),
                         settings.nudge().userExperience.nudgeNagInterval);
    const LaunchAgentFileLines lines{
        .folderCreated =
            [tag](const std::string& folder) {
                return tag.line("📁 ", "Created LaunchAgents directory at " + folder);
            },
        .folderFailed =
            [tag](const std::string&, const Error& error) {
                return tag.line("❌ ", "Failed to create LaunchAgents directory: " + error.message);
            },
        .writeFailed =
            [tag](const Error& error) {
                return tag.line("❌ ", "Failed to write Nudge LaunchAgent plist: " + error.message +
                                          " — not loading it");
            },
    };
    // A path comes back only when the file was written and launchctl load -w started; either
    // failure is logged and gives none.
    if (!writeLaunchAgentFile(mac, user, file, plist::writeXml(agent), lines)) {
        return std::nullopt;
    }
    if (const auto started = startLaunchctl(mac, {"load", "-w", file}, tag); !started) {
        return std::nullopt;
    }
    return file;
}

bool startNudgeLaunchAgentUnload(const platform::Platform& mac, LogTag tag) {
    const auto file = settings::ResourcePaths(mac).nudgeLaunchAgentPlistPath();
    // False without starting anything when no agent file exists.
    return mac.paths.exists(file) && startLaunchctl(mac, {"unload", "-w", file}, tag);
}

bool isNudgeRunning(const platform::Platform& mac, uid_t uid, LogTag tag) {
    // Matches the exact name Nudge, ignoring case, among the uid's processes; a failure to run
    // pgrep counts as not running, so Nudge may then be started.
    const auto pgrep =
        runTool(mac, {platform::systemTool.pgrep, {"-x", "-i", "-U", std::to_string(uid), "Nudge"}},
                platform::systemToolTimeLimit, "pgrep", tag);
    if (!pgrep) {
        mac.log.write(tag.line("⚠️  ", "isNudgeRunning check failed: " + pgrep.error().message +
                                               " — assuming not running"));
        return false;
    }
    // pgrep succeeds only when a process matched.
    return pgrep->succeeded();
}

} // namespace veltrane::engine
