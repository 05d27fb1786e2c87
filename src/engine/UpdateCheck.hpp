#pragma once

#include "engine/MacOSMajorUpdaterEngine.hpp"
#include "platform/Platform.hpp"
#include "settings/AppSettings.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace veltrane::engine {

// What a caller says of one Major Mode result: its log line, and the line it prints once the
// check is over (empty: none).
struct MajorResultWords {
    std::string_view line;
    std::string_view completion;
};

// What tells one caller's update check from another's: its words, and whether a Mac already on
// or above the target major skips the Major Mode engine.
struct UpdateCheckWording {
    std::string_view majorDisabled;
    std::string_view minorOnlyCompletion; // printed after the minor engine alone; empty: none
    // Set: a Mac on or above the target major runs the minor engine alone, after this line for
    // its major and the target. Unset: the Major Mode engine decides that itself.
    std::string (*onOrAboveTarget)(std::int64_t device, std::int64_t target) = nullptr;
    std::string_view majorEnabled;
    // By result, from handled to fatalError; fatalError's words stand for any other value too.
    std::array<MajorResultWords, 4> results;
};

extern const UpdateCheckWording commandLineUpdateCheck;
extern const UpdateCheckWording agentUpdateCheck;

// Whether the minor engine runs after a Major Mode run that ended so.
bool minorEngineFollows(MajorEngineResult result);

// One update check on the caller's thread: with Major Mode on the Major Mode engine first, then
// the minor engine unless the Major Mode engine handled the run. Each engine is made for the run
// with the settings and the spinner callback; what they and the caller print goes to `out`.
void runUpdateCheck(const platform::Platform& mac, const settings::AppSettings& settings,
                    const UpdateCheckWording& wording, const std::function<void()>& onStopSpinner,
                    std::ostream& out);

} // namespace veltrane::engine
