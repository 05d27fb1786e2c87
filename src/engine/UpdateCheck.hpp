#pragma once

#include "engine/MacOSUpdaterEngine.hpp"
#include "engine/MajorEngineResult.hpp"
#include "platform/PlatformFwd.hpp"
#include "settings/SettingsTree.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace veltrane::engine {

// What a caller says of one Major Mode result: its log line, and the line it prints once the
// check is over (empty: none).
struct MajorResultWords {
    MajorEngineResult result{};
    std::string_view line;
    std::string_view completion;
};

inline constexpr auto majorEngineResults = static_cast<std::size_t>(MajorEngineResult::count);
using MajorResultTable = std::array<MajorResultWords, majorEngineResults>;

// Not defined: a row that names another result than the one of its place calls it, which no
// constant can.
void wordsOfAnotherResult();

// The words of every result, indexed by it: one row for each, in the enumeration's order, so that
// a result added, left out or moved does not compile until its words are in their place.
template <std::size_t Rows>
consteval MajorResultTable byResult(const MajorResultWords (&rows)[Rows]) {
    static_assert(Rows == majorEngineResults, "the rows are not one for each Major Mode result");
    MajorResultTable table{};
    for (std::size_t index = 0; index < Rows; ++index) {
        if (rows[index].result != static_cast<MajorEngineResult>(index)) {
            wordsOfAnotherResult();
        }
        table[index] = rows[index];
    }
    return table;
}

// What tells one caller's update check from another's: its words, and whether a Mac already on
// or above the target major skips the Major Mode engine.
struct UpdateCheckWording {
    std::string_view majorDisabled;
    std::string_view minorOnlyCompletion; // printed after the minor engine alone; empty: none
    // Set: a Mac on or above the target major runs the minor engine alone, after this line for
    // its major and the target. Unset: the Major Mode engine decides that itself.
    std::string (*onOrAboveTarget)(std::int64_t device, std::int64_t target) = nullptr;
    std::string_view majorEnabled;
    MajorResultTable results;
};

extern const UpdateCheckWording commandLineUpdateCheck;
extern const UpdateCheckWording agentUpdateCheck;

// Whether the minor engine runs after a Major Mode run that ended so.
bool minorEngineFollows(MajorEngineResult result);

// One update check on the caller's thread: with Major Mode on the Major Mode engine first, then
// the minor engine unless the Major Mode engine handled the run. Each engine is made for the run
// with the settings and the spinner callback; what they and the caller print goes to `out`.
// Returns how the minor engine ended (finished when it did not run); the caller's completion line
// is printed only for a finished check.
[[nodiscard]] MinorRunEnd runUpdateCheck(const platform::Platform& mac,
                                         const settings::AppSettings& settings,
                                         const UpdateCheckWording& wording,
                                         const std::function<void()>& onStopSpinner,
                                         std::ostream& out);

} // namespace veltrane::engine
