#include "cli/ClearNudge.hpp"

#include "cli/ConsoleUser.hpp"
#include "platform/Files.hpp"
#include "platform/SystemTools.hpp"
#include "platform/WorkFolder.hpp"
#include "platform/WriteGuards.hpp"
#include "settings/ResourcePaths.hpp"

#include <cerrno>
#include <filesystem>

namespace veltrane::cli {
namespace {

// A LaunchAgent is a few hundred bytes; this bounds what a user's file can make root read.
constexpr std::size_t maxLaunchAgentBytes = 1 << 20;

// One outcome of a step: what goes to the log, and what the administrator reads.
struct StepMessage {
    std::string log;
    std::string_view print;
};

void tell(const CommandContext& context, const StepMessage& message) {
    context.mac.log.write(message.log);
    context.out << message.print << '\n';
}

// killall's status is 0 only when it signalled a process.
[[nodiscard]] bool stopNudge(const CommandContext& context, const platform::User& user) {
    const auto killall = context.mac.processes.run({platform::systemTool.killall,
                                                    {"-u", user.name, "Nudge"},
                                                    platform::ProcessOutput::Discard,
                                                    platform::ProcessOutput::Discard,
                                                    platform::systemToolTimeLimit});
    if (!killall) {
        reportFailure(context, "❌ CLI clearNudge: " + killall.error().message);
        return false;
    }
    tell(context,
         killall->succeeded()
             ? StepMessage{"✅ CLI clearNudge: killed Nudge process for user " + user.name,
                           "✅ Nudge process killed."}
             : StepMessage{"ℹ️  CLI clearNudge: Nudge was not running for user " + user.name,
                           "ℹ️  Nudge was not running."});
    return true;
}

// Where root keeps what it hands its launchctl: a folder of root's with mode 0700, made for one
// run in the sticky /private/tmp, where nobody else can rename, remove or replace what root made.
constexpr std::string_view copiesFolder = "/private/tmp";
constexpr std::string_view copyFolderPrefix = "veltrane-clear-nudge-";

// A copy of a LaunchAgent's content that only root can reach or change, and its Mac path; the
// copy goes with its folder, however the caller ends.
struct RootsCopy {
    platform::WorkFolder folder;
    std::string path;
};

Expected<RootsCopy> copyForRoot(const platform::Platform& mac, const std::string& name,
                                std::string_view content) {
    auto folder = platform::WorkFolder::create(mac.paths, copiesFolder, copyFolderPrefix);
    if (!folder) {
        return folder.error();
    }
    if (const auto written = folder->folder().writeAtomically(
            name, content, {.replaceExisting = false, .mode = 0600});
        !written) {
        return written.error();
    }
    auto path = folder->macPath() + "/" + name;
    return RootsCopy{std::move(*folder), std::move(path)};
}

// Unloads the user's Nudge LaunchAgent as that user and waits for launchctl. Root's launchctl
// reads the file it is handed, and the user can swap what lies in their folder at any moment,
// between a check and launchctl's read too: so it is handed a copy of root's of what the guarded
// read took as the user's (a regular file of the user's or root's with one link, opened through
// no link). launchd knows the job by the label inside, so the copy unloads the user's job, and
// -w marks that label disabled. launchctl runs in the user's session and writes to this process's
// own streams, so what was printed before must be out first.
[[nodiscard]] bool unloadNudgeLaunchAgentAsUser(const CommandContext& context,
                                                const platform::User& user) {
    const auto path = user.home + std::string(settings::nudgeLaunchAgentInHome);
    const auto checked = platform::readFile(
        context.mac.paths.file(path),
        {.guard = platform::writeGuardFor(context.mac, user), .maxBytes = maxLaunchAgentBytes});
    if (!checked && checked.error().code == ENOENT) {
        tell(context, {"ℹ️  CLI clearNudge: no LaunchAgent found at " + path,
                       "ℹ️  No Nudge LaunchAgent found – nothing to unload."});
        return true;
    }
    const auto copy =
        checked ? copyForRoot(context.mac, std::filesystem::path(path).filename(), *checked)
                : Expected<RootsCopy>(checked.error());
    if (!copy) {
        reportFailure(context, "❌ CLI clearNudge: the LaunchAgent was not unloaded: " +
                                   copy.error().message);
        return false;
    }
    context.out.flush();
    context.err.flush();
    const auto launchctl =
        context.mac.processes.run({platform::systemTool.launchctl,
                                   {"asuser", std::to_string(user.uid),
                                    platform::systemTool.launchctl, "unload", "-w", copy->path},
                                   platform::ProcessOutput::Inherit,
                                   platform::ProcessOutput::Inherit,
                                   platform::systemToolTimeLimit});
    if (!launchctl) {
        reportFailure(context, "❌ CLI clearNudge: " + launchctl.error().message);
        return false;
    }
    if (!launchctl->succeeded()) {
        reportFailure(context, "❌ CLI clearNudge: launchctl could not unload the LaunchAgent at " +
                                   path + " (status " +
                                   std::to_string(launchctl->terminationStatus()) + ")");
        return false;
    }
    tell(context,
         {"✅ CLI clearNudge: unloaded LaunchAgent at " + path, "✅ Nudge LaunchAgent unloaded."});
    return true;
}

} // namespace

int clearNudge(const CommandContext& context) {
    const auto user = consoleUser(context.mac);
    if (!user) {
        reportFailure(context,
                      "❌ CLI clearNudge: could not determine console user – is anyone logged in?");
        return 1;
    }
    context.mac.log.write("ℹ️  CLI clearNudge: targeting user " + user->name + " (uid " +
                          std::to_string(user->uid) + ")");
    // The LaunchAgent is unloaded even when Nudge could not be stopped.
    const bool stopped = stopNudge(context, *user);
    const bool unloaded = unloadNudgeLaunchAgentAsUser(context, *user);
    if (!stopped || !unloaded) {
        return 1;
    }
    context.out << "✅ Clear Nudge complete.\n";
    return 0;
}

} // namespace veltrane::cli
