#pragma once

#include "cli/CommandOutput.hpp"
#include "settings/SettingsTree.hpp"

#include <cstdint>
#include <optional>

namespace veltrane::cli {

// A console user still inside the enrollment grace period.
struct GraceHold {
    std::int64_t remainingDays = 0;
    uid_t uid = 0;
};

// The command line's own enrollment grace gate, on the console user's runtime state: it records
// the first check's date when none is there and holds the check while the period lasts; none
// when the check may go on (the period is off or over, the date unreadable, or nobody is logged
// in any more).
[[nodiscard]] std::optional<GraceHold> enrollmentGraceHold(const CommandContext& context,
                                                           const settings::MainSettings& main);

// The enrollment notice on the console user's screen, started through launchctl asuser without
// waiting.
void showEnrollmentNotifier(const CommandContext& context, std::int64_t remainingDays, uid_t uid,
                            const settings::AppSettings& settings);

} // namespace veltrane::cli
