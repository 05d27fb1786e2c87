#include "cli/ClearNudge.hpp"

#include "cli/ConsoleUser.hpp"
#include "platform/Files.hpp"
#include "platform/SystemTools.hpp"
#include "platform/WriteGuards.hpp"
#include "settings/ResourcePaths.hpp"

#include <cerrno>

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

// Unloads the user's Nudge LaunchAgent as that user and waits for launchctl. Root's launchctl
// reads the file it is handed, so in another user's home it is handed only a file that the
// guarded read takes as the user's (a regular file with one link, opened through no link), never
// a link the user put in its place to a property list of the system's. launchctl runs in the
// user's session and writes to this process's own streams, so what was printed before must be
// out first.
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
    if (!checked) {
        reportFailure(context, "❌ CLI clearNudge: the LaunchAgent was not unloaded: " +
                                   checked.error().message);
        return false;
    }
    context.out.flush();
    context.err.flush();
    const auto launchctl = context.mac.processes.run(
        {platform::systemTool.launchctl,
         {"asuser", std::to_string(user.uid), platform::systemTool.launchctl, "unload", "-w", path},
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
