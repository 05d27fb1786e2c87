#include "cli/CheckForUpdates.hpp"

#include "cli/CommandLineGracePeriod.hpp"
#include "cli/ConsoleUser.hpp"
#include "engine/UpdateCheck.hpp"
#include "platform/CaughtException.hpp"
#include "platform/Platform.hpp"
#include "platform/TerminationRequests.hpp"
#include "settings/SettingsLoader.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace veltrane::cli {
namespace {

// The console user's grace gate, then the engines.
engine::MinorRunEnd runCheck(const CommandContext& context, const settings::AppSettings& settings) {
    if (const auto hold = enrollmentGraceHold(context, settings.main())) {
        const auto days = std::to_string(hold->remainingDays);
        context.mac.log.write("🎓 CLI checkForUpdates: within enrollment grace period (" + days +
                              " day(s) remaining) – skipping update run");
        context.out << "ℹ️  Within enrollment grace period (" << days
                    << " day(s) remaining). Update check skipped." << std::endl;
        if (!settings.main().disableNotifications) {
            showEnrollmentNotifier(context, hold->remainingDays, hold->uid, settings);
        }
        return engine::MinorRunEnd::finished;
    }
    return engine::runUpdateCheck(context.mac, settings, engine::commandLineUpdateCheck, {},
                                  context.out);
}

enum class CheckEnd { completed, unanswered, failed, outlasted, endRequested };
struct CheckOutcome {
    CheckEnd end = CheckEnd::completed;
    int signal = 0; // for endRequested: the signal that asked the process to end
};

// Runs the check on a thread of its own and waits for it, at most the time limit and only until
// the process is asked to end (SIGTERM, SIGINT, SIGHUP): a check cut short so is left running,
// and its tools and dialogs end now. What the check throws is logged and ends it as failed:
// nothing it throws ends the process. A thread that finished in time is joined, so that none is
// still ending (and tearing down what it used) while the process ends.
[[nodiscard]] CheckOutcome runCheckWithin(const CommandContext& context,
                                          settings::AppSettings settings,
                                          std::chrono::seconds timeLimit) {
    struct Completion {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<CheckEnd> end;
        int signal = 0;
    };
    auto completion = std::make_shared<Completion>();
    const platform::TerminationRequests endRequests([completion](int signal) {
        const std::lock_guard lock(completion->mutex);
        completion->signal = signal;
        completion->done.notify_all();
    });
    std::thread check([&context, settings = std::move(settings), completion] {
        auto end = CheckEnd::completed;
        try {
            if (runCheck(context, settings) == engine::MinorRunEnd::serviceUnanswered) {
                end = CheckEnd::unanswered;
            }
        } catch (...) {
            platform::logCaughtException(context.mac.log,
                                         "❌ CLI checkForUpdates: the check failed: ");
            end = CheckEnd::failed;
        }
        const std::lock_guard lock(completion->mutex);
        completion->end = end;
        completion->done.notify_all();
    });
    std::unique_lock lock(completion->mutex);
    const bool ended = completion->done.wait_for(
        lock, timeLimit, [&] { return completion->end.has_value() || completion->signal != 0; });
    if (ended && completion->end) {
        const auto end = *completion->end;
        lock.unlock();
        check.join();
        return {end};
    }
    check.detach();
    // The check's tools and dialogs end with it, not after it.
    context.mac.processes.stopChildren();
    return ended ? CheckOutcome{CheckEnd::endRequested, completion->signal}
                 : CheckOutcome{CheckEnd::outlasted};
}

// Ends the process once what it printed is out, by the signal that asked it to end, else with
// status 2: the check still runs on its thread, over objects that ending normally would destroy.
[[noreturn]] void endLeavingTheCheck(const CommandContext& context, std::optional<int> signal) {
    context.err.flush();
    context.out.flush();
    if (signal) {
        platform::endBySignal(*signal);
    }
    std::_Exit(2);
}

} // namespace

int checkForUpdates(const CommandContext& context, std::chrono::seconds timeLimit) {
    auto& log = context.mac.log;
    const auto loaded = settings::AppSettingsLoader(context.mac).load();
    if (!loaded) {
        log.write("❌ CLI checkForUpdates: settings plist not found – aborting.");
        context.err << "❌ Settings plist not found. Cannot run update check.\n";
        return 1;
    }
    log.write("🚀 CLI checkForUpdates: settings loaded from " + loaded->sourcePath);
    if (!consoleUser(context.mac)) {
        report(context, "ℹ️  No user is currently logged in – update check skipped.");
        return 0;
    }
    context.out << "🔍 Running update check..." << std::endl;
    // The limit covers the grace gate too: its writes wait for a lock in the user's folder.
    const auto outcome = runCheckWithin(context, loaded->settings, timeLimit);
    switch (outcome.end) {
    case CheckEnd::completed:
        return 0;
    case CheckEnd::unanswered:
        log.write("❌ CLI checkForUpdates: no update-information service answered – nothing was "
                  "checked.");
        context.err << "❌ Update check failed: no update-information service answered.\n";
        return 1;
    case CheckEnd::failed:
        context.err << "❌ Update check failed: see the log.\n";
        return 1;
    case CheckEnd::endRequested:
        endLeavingTheCheck(context, outcome.signal);
    case CheckEnd::outlasted:
        break;
    }
    const auto seconds = std::to_string(timeLimit.count());
    log.write("⚠️  CLI checkForUpdates: timed out waiting for engine after " + seconds + " s");
    context.err << "⚠️  Update check timed out after " << seconds << " seconds.\n";
    endLeavingTheCheck(context, std::nullopt);
}

} // namespace veltrane::cli
