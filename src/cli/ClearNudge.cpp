#include "cli/ClearNudge.hpp"

#include "cli/ConsoleUser.hpp"
#include "settings/ResourcePaths.hpp"

namespace veltrane::cli {
namespace {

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
    const auto killall = context.mac.processes.run({"/usr/bin/killall",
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

// Unloads the user's Nudge LaunchAgent as that user and waits for launchctl, which runs in the
// user's session and writes to this process's own streams, so what was printed before must be out
// first.
[[nodiscard]] bool unloadNudgeLaunchAgentAsUser(const CommandContext& context,
                                                const platform::User& user) {
    const auto path = user.home + std::string(settings::nudgeLaunchAgentInHome);
    if (!context.mac.paths.exists(path)) {
        tell(context, {"ℹ️  CLI clearNudge: no LaunchAgent found at " + path,
                       "ℹ️  No Nudge LaunchAgent found – nothing to unload."});
        return true;
    }
    context.out.flush();
    context.err.flush();
    const auto launchctl = context.mac.processes.run(
        {"/bin/launchctl",
         {"asuser", std::to_string(user.uid), "/bin/launchctl", "unload", "-w", path},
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
