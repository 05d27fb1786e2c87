#include "cli/CheckForUpdates.hpp"

#include "cli/CommandLineGracePeriod.hpp"
#include "cli/ConsoleUser.hpp"
#include "engine/MacOSMajorUpdaterEngine.hpp"
#include "engine/MacOSUpdaterEngine.hpp"
#include "settings/SettingsLoader.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace veltrane::cli {
namespace {

using engine::MajorEngineResult;

constexpr auto engineTimeLimit = std::chrono::seconds(120);

// What the major engine's result means for the rest of the check: the log line, whether the
// minor engine follows, and the completion line.
struct MajorOutcome {
    MajorEngineResult result;
    std::string_view line;
    bool runsMinor;
    std::string_view completion;
};
constexpr MajorOutcome majorOutcomes[] = {
    {MajorEngineResult::handled, "✅ CLI: Major engine handled the upgrade enforcement.", false,
     "✅ Major update check complete."},
    {MajorEngineResult::alreadyOnTargetMajor,
     "ℹ️  CLI: Already on target major – running minor engine.", true,
     "✅ Update check complete (already on target major; minor check run)."},
    {MajorEngineResult::deviceNewerThanTarget,
     "ℹ️  CLI: Device is newer than target major – running minor engine.", true,
     "✅ Update check complete (device newer than target; minor check run)."},
    {MajorEngineResult::fatalError,
     "⚠️  CLI: Major engine fatal error – falling back to minor engine.", true,
     "⚠️  Major engine error; minor check run as fallback."},
};

void runCheckForUpdatesEngines(const CommandContext& context,
                               const settings::AppSettings& settings) {
    const auto runMinor = [&] {
        engine::MacOSUpdaterEngine(context.mac, settings, context.out).runOnce();
    };
    if (!settings.major().enableMajorMode.value_or(false)) {
        context.mac.log.write("ℹ️  CLI: Major mode disabled – running minor engine only.");
        runMinor();
        context.out << "✅ Update check complete." << std::endl;
        return;
    }
    context.mac.log.write("🚀 CLI: Major mode enabled – running runOnce_Major");
    const auto result = engine::MacOSMajorUpdaterEngine(context.mac, settings).runOnce_Major();
    const auto& outcome = *std::ranges::find(majorOutcomes, result, &MajorOutcome::result);
    context.mac.log.write(outcome.line);
    if (outcome.runsMinor) {
        runMinor();
    }
    context.out << outcome.completion << std::endl;
}

// Runs the engines on a thread of their own and waits for them; false when they outlast the time
// limit, which leaves them running. A thread that finished in time is joined, so that none is
// still ending (and tearing down what it used) while the process ends.
bool runEnginesWithin(const CommandContext& context, settings::AppSettings settings) {
    struct Completion {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
    };
    auto completion = std::make_shared<Completion>();
    std::thread engines([&context, settings = std::move(settings), completion] {
        runCheckForUpdatesEngines(context, settings);
        const std::lock_guard lock(completion->mutex);
        completion->finished = true;
        completion->done.notify_all();
    });
    std::unique_lock lock(completion->mutex);
    if (!completion->done.wait_for(lock, engineTimeLimit, [&] { return completion->finished; })) {
        engines.detach();
        return false;
    }
    lock.unlock();
    engines.join();
    return true;
}

} // namespace

int checkForUpdates(const CommandContext& context) {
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

    const auto& settings = loaded->settings;
    if (const auto hold = enrollmentGraceHold(context, settings.main())) {
        const auto days = std::to_string(hold->remainingDays);
        log.write("🎓 CLI checkForUpdates: within enrollment grace period (" + days +
                  " day(s) remaining) – skipping update run");
        context.out << "ℹ️  Within enrollment grace period (" << days
                    << " day(s) remaining). Update check skipped." << std::endl;
        if (!settings.main().disableNotifications) {
            showEnrollmentNotifier(context, hold->remainingDays, hold->uid, settings);
        }
        return 0;
    }

    if (runEnginesWithin(context, settings)) {
        return 0;
    }
    log.write("⚠️  CLI checkForUpdates: timed out waiting for engine after 120 s");
    context.err << "⚠️  Update check timed out after 120 seconds.\n";
    context.err.flush();
    context.out.flush();
    // The engines still run on their thread, over objects that ending normally would destroy.
    std::_Exit(2);
}

} // namespace veltrane::cli
