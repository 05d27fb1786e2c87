/*
 * Runs one update check through the Major Mode engine, the minor engine or both, worded by an
 * UpdateCheckWording the caller picks. runUpdateCheck reads enableMajorMode and may compare the
 * device's major with the target. It then runs the Major Mode engine, followed by the minor engine
 * unless the Major Mode engine handled the run. wordsFor picks a result's lines, and completed
 * prints a completion only for a finished check.
 */
#include "engine/UpdateCheck.hpp"

#include "engine/MacOSMajorUpdaterEngine.hpp"
#include "engine/MacOSUpdaterEngine.hpp"
#include "engine/MacOSVersion.hpp"
#include "platform/Platform.hpp"

namespace veltrane::engine {
namespace {

const MajorResultWords& wordsFor(const UpdateCheckWording& wording, MajorEngineResult result) {
    // byResult places each result at its own index, so the cast index reads that result's row
    // directly.
    const auto index = static_cast<std::size_t>(result);
    // A value that is none of the results is told as the fatal error it would be.
    return index < majorEngineResults
               ? wording.results[index]
               : wording.results[static_cast<std::size_t>(MajorEngineResult::fatalError)];
}

MinorRunEnd runMinorEngine(const platform::Platform& mac, const settings::AppSettings& settings,
                           const std::function<void()>& onStopSpinner, std::ostream& out) {
    // A fresh minor engine is built on each call, so the fallback run shares no engine object with
    // anything before it.
    MacOSUpdaterEngine minor(mac, settings, out);
    minor.onStopSpinner = onStopSpinner;
    return minor.runOnce();
}

// A check that asked no service to an answer is no completed one: its caller says what failed.
MinorRunEnd completed(std::ostream& out, MinorRunEnd end, std::string_view completion) {
    // Any end other than finished prints nothing, and an empty completion, such as every agent
    // completion, prints nothing either.
    if (end == MinorRunEnd::finished && !completion.empty()) {
        out << completion << std::endl;
    }
    return end;
}

} // namespace

// The command-line wording leaves onOrAboveTarget unset, so the Major Mode engine itself judges a
// Mac already on the target; every outcome prints a completion line.
const UpdateCheckWording commandLineUpdateCheck{
    .majorDisabled = "ℹ️  CLI: Major mode disabled – running minor engine only.",
    .minorOnlyCompletion = "✅ Update check complete.",
    .onOrAboveTarget = nullptr,
    .majorEnabled = "🚀 CLI: Major mode enabled – running runOnce_Major",
    .results = byResult({
        {MajorEngineResult::handled, "✅ CLI: Major engine handled the upgrade enforcement.",
         "✅ Major update check complete."},
        {MajorEngineResult::alreadyOnTargetMajor,
         "ℹ️  CLI: Already on target major – running minor engine.",
         "✅ Update check complete (already on target major; minor check run)."},
        {MajorEngineResult::deviceNewerThanTarget,
         "ℹ️  CLI: Device is newer than target major – running minor engine.",
         "✅ Update check complete (device newer than target; minor check run)."},
        {MajorEngineResult::fatalError,
         "⚠️  CLI: Major engine fatal error – falling back to minor engine.",
         "⚠️  Major engine error; minor check run as fallback."},
    }),
};

// The agent wording prints no completion lines and skips the Major Mode engine when the device's
// major is at or above the target: with device 15 and target 14 it logs the "15 >= 14" line and
// runs only the minor engine.
const UpdateCheckWording agentUpdateCheck{
    .majorDisabled = "ℹ️  Major mode disabled – skipping runOnce_Major",
    .minorOnlyCompletion = "",
    .onOrAboveTarget =
        [](std::int64_t device, std::int64_t target) {
            return "ℹ️  Device major (" + std::to_string(device) + ") >= target (" +
                   std::to_string(target) + ") – skipping major engine, running minor engine";
        },
    .majorEnabled = "🚀 Major mode enabled – running runOnce_Major",
    .results = byResult({
        {MajorEngineResult::handled,
         "✅ runOnce_Major enforced major upgrade – skipping minor engine", ""},
        {MajorEngineResult::alreadyOnTargetMajor,
         "ℹ️  Device already on target major – running minor engine for patch updates", ""},
        {MajorEngineResult::deviceNewerThanTarget,
         "ℹ️  Device is newer than target major – running minor engine for patch updates",
         ""},
        {MajorEngineResult::fatalError,
         "⚠️  runOnce_Major encountered a fatal error – falling back to minor engine", ""},
    }),
};

bool minorEngineFollows(MajorEngineResult result) {
    return result != MajorEngineResult::handled;
}

MinorRunEnd runUpdateCheck(const platform::Platform& mac, const settings::AppSettings& settings,
                           const UpdateCheckWording& wording,
                           const std::function<void()>& onStopSpinner, std::ostream& out) {
    // An unset enableMajorMode counts as off.
    if (!settings.major().enableMajorMode.value_or(false)) {
        mac.log.write(wording.majorDisabled);
        return completed(out, runMinorEngine(mac, settings, onStopSpinner, out),
                         wording.minorOnlyCompletion);
    }
    if (wording.onOrAboveTarget) {
        const auto device = currentMacOSVersion(mac.machine).major;
        const auto target = settings.major().majorVersionToEnforce;
        // Equal counts as on target, so a device on 14 against a target of 14 also skips the Major
        // Mode engine.
        if (device >= target) {
            mac.log.write(wording.onOrAboveTarget(device, target));
            return completed(out, runMinorEngine(mac, settings, onStopSpinner, out),
                             wording.minorOnlyCompletion);
        }
    }
    mac.log.write(wording.majorEnabled);
    const auto result = MacOSMajorUpdaterEngine(mac, settings, onStopSpinner).runOnce_Major();
    const auto& words = wordsFor(wording, result);
    mac.log.write(words.line);
    // Only handled skips the minor engine; the end is then finished, so the result's completion
    // line still prints.
    const auto end = minorEngineFollows(result) ? runMinorEngine(mac, settings, onStopSpinner, out)
                                                : MinorRunEnd::finished;
    return completed(out, end, words.completion);
}

} // namespace veltrane::engine
