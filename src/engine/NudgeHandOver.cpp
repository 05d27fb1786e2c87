#include "engine/NudgeHandOver.hpp"

#include "engine/NudgeJSON.hpp"
#include "platform/Files.hpp"
#include "plist/Codec.hpp"
#include "settings/ResourcePaths.hpp"

#include <cctype>
#include <cstdio>
#include <filesystem>

namespace veltrane::engine {

std::string fileURLText(std::string_view path) {
    // What a path may hold unencoded: unreserved characters, sub-delimiters, ":", "@" and "/".
    constexpr std::string_view plain = "-._~!$&'()*+,;=:@/";
    std::string url = "file://";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x80 && std::isalnum(byte) != 0) || plain.find(c) != std::string_view::npos) {
            url += c;
        } else {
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
    return platform::writeFileAtomically(mac.paths.onHost(paths.nudgeJSONPath()), json);
}

void startNudge(const platform::Platform& mac) {
    const settings::ResourcePaths paths(mac);
    (void)mac.processes.start({paths.resolveNudgeExecutablePath(),
                               nudgeArguments(fileURLText(paths.nudgeJSONPath())),
                               platform::ProcessOutput::Discard, platform::ProcessOutput::Discard});
}

void writeNudgeJSONAndLaunch(const platform::Platform& mac, const settings::AppSettings& settings,
                             const RunUser& user, const std::string& targetVersion,
                             const std::string& enforcementDate) {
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
    startNudge(mac);
}

std::optional<std::string> installNudgeLaunchAgent(const platform::Platform& mac,
                                                   const settings::AppSettings& settings,
                                                   std::string_view user, std::string_view tag) {
    const settings::ResourcePaths paths(mac);
    const auto file =
        platform::homeFolderOf(mac.users, user) + std::string(settings::nudgeLaunchAgentInHome);
    const auto agent =
        nudgeLaunchAgent(paths.resolveNudgeExecutablePath(), fileURLText(paths.nudgeJSONPath()),
                         settings.nudge().userExperience.nudgeNagInterval);
    const auto folder = std::filesystem::path(file).parent_path().string();
    const std::string marked(tag);
    if (!mac.paths.exists(folder)) {
        if (const auto created = platform::createFolders(mac.paths.onHost(folder)); !created) {
            mac.log.write("❌ " + marked +
                          "Failed to create LaunchAgents directory: " + created.error().message);
            return std::nullopt;
        }
        mac.log.write("📁 " + marked + "Created LaunchAgents directory at " + folder);
    }
    const auto onHost = mac.paths.onHost(file);
    if (platform::writeFileAtomically(onHost, plist::writeXml(agent))) {
        std::error_code ignored;
        std::filesystem::permissions(onHost, std::filesystem::perms(0644), ignored);
    }
    (void)mac.processes.start({"/bin/launchctl",
                               {"load", "-w", file},
                               platform::ProcessOutput::Discard,
                               platform::ProcessOutput::Discard});
    return file;
}

bool unloadNudgeLaunchAgent(const platform::Platform& mac) {
    const auto file = settings::ResourcePaths(mac).nudgeLaunchAgentPlistPath();
    if (!mac.paths.exists(file)) {
        return false;
    }
    (void)mac.processes.start({"/bin/launchctl",
                               {"unload", "-w", file},
                               platform::ProcessOutput::Discard,
                               platform::ProcessOutput::Discard});
    return true;
}

bool isNudgeRunning(const platform::Platform& mac, uid_t uid, std::string_view tag) {
    const auto pgrep =
        mac.processes.run({"/usr/bin/pgrep", {"-x", "-i", "-U", std::to_string(uid), "Nudge"}});
    if (!pgrep) {
        mac.log.write("⚠️  " + std::string(tag) + "isNudgeRunning check failed: " +
                      pgrep.error().message + " — assuming not running");
        return false;
    }
    return pgrep->succeeded();
}

} // namespace veltrane::engine
