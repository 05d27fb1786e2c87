#include "agent/EngineDispatch.hpp"

#include "engine/MacOSMajorUpdaterEngine.hpp"
#include "engine/MacOSUpdaterEngine.hpp"
#include "engine/MacOSVersion.hpp"

#include <algorithm>
#include <exception>
#include <string>
#include <string_view>

namespace veltrane::agent {
namespace {

using engine::MajorEngineResult;

struct MajorOutcome {
    MajorEngineResult result;
    std::string_view line;
    bool runsMinor;
};
// The last row also stands for any value the table does not name.
constexpr MajorOutcome majorOutcomes[] = {
    {MajorEngineResult::handled, "✅ runOnce_Major enforced major upgrade – skipping minor engine",
     false},
    {MajorEngineResult::alreadyOnTargetMajor,
     "ℹ️  Device already on target major – running minor engine for patch updates", true},
    {MajorEngineResult::deviceNewerThanTarget,
     "ℹ️  Device is newer than target major – running minor engine for patch updates", true},
    {MajorEngineResult::fatalError,
     "⚠️  runOnce_Major encountered a fatal error – falling back to minor engine", true},
};

const MajorOutcome& outcomeOf(MajorEngineResult result) {
    const auto found = std::ranges::find(majorOutcomes, result, &MajorOutcome::result);
    return found == std::end(majorOutcomes) ? std::end(majorOutcomes)[-1] : *found;
}

} // namespace

void EngineDispatch::performRun(const settings::AppSettings& settings) const {
    // A run that fails unexpectedly ends like any other, so that the agent can start the next.
    try {
        if (!runMajorEngineIfEnabled(settings)) {
            runMinorEngine(settings);
        }
    } catch (const std::exception& error) {
        mac_.log.write(std::string("❌ The update check ended with an error: ") + error.what());
    }
    stopSpinner_();
}

bool EngineDispatch::runMajorEngineIfEnabled(const settings::AppSettings& settings) const {
    if (!settings.major().enableMajorMode.value_or(false)) {
        mac_.log.write("ℹ️  Major mode disabled – skipping runOnce_Major");
        return false;
    }
    const auto device = engine::currentMacOSVersion(mac_.machine).major;
    const auto target = settings.major().majorVersionToEnforce;
    if (device >= target) {
        mac_.log.write("ℹ️  Device major (" + std::to_string(device) + ") >= target (" +
                       std::to_string(target) + ") – skipping major engine, running minor engine");
        runMinorEngine(settings);
        return true;
    }
    mac_.log.write("🚀 Major mode enabled – running runOnce_Major");
    const auto& outcome =
        outcomeOf(engine::MacOSMajorUpdaterEngine(mac_, settings, stopSpinner_).runOnce_Major());
    mac_.log.write(outcome.line);
    if (outcome.runsMinor) {
        runMinorEngine(settings);
    }
    return true;
}

void EngineDispatch::runMinorEngine(const settings::AppSettings& settings) const {
    engine::MacOSUpdaterEngine minor(mac_, settings, standardOutput_);
    minor.onStopSpinner = stopSpinner_;
    minor.runOnce();
}

} // namespace veltrane::agent
