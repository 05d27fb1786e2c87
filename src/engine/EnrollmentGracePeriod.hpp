#pragma once

#include "platform/PlatformFwd.hpp"
#include "settings/SettingsTree.hpp"
#include "support/LogTag.hpp"
#include "support/UtcDateFormat.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace veltrane::engine {

// How the enrollment grace period stands. It starts with the first check on the Mac, recorded as
// EnrollmentDate in the user's runtime state, and lasts enrollmentGracePeriodDays whole days.
enum class GraceState {
    notEnabled,  // enableEnrollmentGracePeriod is off
    within,      // inside the period, its last day included
    over,        // past the period, or no start could be recorded
    unparseable, // the recorded start is no internet date-time, or lies ahead of now
};

struct GraceDecision {
    GraceState state = GraceState::notEnabled;
    // Whole days since the recorded start, and those minus the period's days (0 or less while
    // within); none when no start was read.
    std::optional<std::int64_t> daysSinceEnrollment{};
    std::int64_t count = 0;
    // Within: the days of grace that are left, never below 0.
    std::int64_t daysLeft = 0;
};

// The rule all gates apply, from the settings, the recorded start (none: it could not be
// recorded) and now; an Error when ICU cannot be used to read the start.
Expected<GraceDecision> decideEnrollmentGrace(const settings::MainSettings& main,
                                              const std::optional<std::string>& recordedStart,
                                              Moment now);

// What a gate logs while it finds the recorded start; the lines of a recorded start follow "🆕 "
// and the gate's tag.
struct EnrollmentStartLines {
    // Logged, followed by the error, when the Preferences folder cannot be made; none: silent.
    std::optional<std::string_view> folderFailed;
    std::string_view created; // no file, or none that holds a dictionary; followed by the date
    std::string_view missing; // a dictionary without the date; followed by the date
    bool emptyIsMissing = false;
};

// The recorded start of the grace period in the user's runtime state, after making sure that the
// Preferences folder exists; a missing one is recorded now first. None when it had to be recorded
// and could not be: that is logged (with the tag), and the period then counts as over.
[[nodiscard]] std::optional<std::string> recordedEnrollmentStart(const platform::Platform& mac,
                                                                 std::string_view user, Moment now,
                                                                 const EnrollmentStartLines& lines,
                                                                 LogTag tag);

// The enrollment notice, given the days of grace that are left.
using ShowEnrollmentNotification = std::function<void(std::int64_t daysLeft)>;

// What an engine's gate logs and how it records the status; the rule is the same for both.
struct GracePeriodWording {
    LogTag tag;
    std::string_view disabled; // logged when the gate is off; empty: nothing
    std::string_view enabled;  // followed by the days and " days)"
    EnrollmentStartLines start;
    std::string_view unreadable;
    std::string_view daysSince; // followed by the days
    // Records the status "enrollment" with the day count in the user's runtime state.
    void (*writeStatus)(const platform::Platform& mac, std::string_view user,
                        std::int64_t daysRemaining) = nullptr;
    std::string (*quitting)(std::int64_t daysLeft) = nullptr;
};

extern const GracePeriodWording minorGracePeriodWording;

// An engine's gate: keeps a recently enrolled Mac out of enforcement. Inside the period it records
// the status "enrollment" and shows the notice; a start that does not read is begun anew now and
// holds the run too, unless it cannot be recorded, when the period counts as over.
GraceDecision
checkEnrollmentGracePeriod(const platform::Platform& mac, const settings::MainSettings& main,
                           Moment now, std::string_view user,
                           const ShowEnrollmentNotification& showEnrollmentNotification,
                           const GracePeriodWording& wording = minorGracePeriodWording);

// Whether an engine's gate ended the run: inside the period, or its start begun anew.
bool holdsRun(const GraceDecision& decision);

} // namespace veltrane::engine
