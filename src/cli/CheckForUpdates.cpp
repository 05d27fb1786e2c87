#include "cli/CheckForUpdates.hpp"

#include "cli/CommandLineGracePeriod.hpp"
#include "cli/ConsoleUser.hpp"
#include "engine/UpdateCheck.hpp"
#include "platform/CaughtException.hpp"
#include "platform/Platform.hpp"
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

enum class CheckEnd { completed, unanswered, failed, outlasted };

// Runs the check on a thread of its own and waits for it; one that outlasts the time limit is left
// running. What the check throws is logged and ends it as failed: nothing it throws ends the
// process. A thread that finished in time is joined, so that none is still ending (and tearing
// down what it used) while the process ends.
[[nodiscard]] CheckEnd runCheckWithin(const CommandContext& context, settings::AppSettings settings,
                                      std::chrono::seconds timeLimit) {
    struct Completion {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<CheckEnd> end;
    };
    auto completion = std::make_shared<Completion>();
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
    if (!completion->done.wait_for(lock, timeLimit, [&] { return completion->end.has_value(); })) {
        check.detach();
        return CheckEnd::outlasted;
    }
    const auto end = *completion->end;
    lock.unlock();
    check.join();
    return end;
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
    switch (runCheckWithin(context, loaded->settings, timeLimit)) {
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
    case CheckEnd::outlasted:
        break;
    }
    // The tools the check waits for end with it, not after it.
    context.mac.processes.stopLimitedChildren();
    const auto seconds = std::to_string(timeLimit.count());
    log.write("⚠️  CLI checkForUpdates: timed out waiting for engine after " + seconds + " s");
    context.err << "⚠️  Update check timed out after " << seconds << " seconds.\n";
    context.err.flush();
    context.out.flush();
    // The check still runs on its thread, over objects that ending normally would destroy.
    std::_Exit(2);
}

} // namespace veltrane::cli
