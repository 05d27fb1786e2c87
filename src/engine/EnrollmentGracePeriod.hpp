#pragma once

#include "platform/Platform.hpp"
#include "settings/AppSettings.hpp"
#include "support/UtcDateFormat.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace veltrane::engine {

// The enrollment notice, given the days of grace that are left.
using ShowEnrollmentNotification = std::function<void(std::int64_t daysLeft)>;

// What an engine's gate logs and how it records the status; the rules are the same for both.
struct GracePeriodWording {
    std::string_view disabled; // logged when the gate is off; empty: nothing
    std::string_view enabled;  // followed by the days and " days)"
    bool logsFolderFailure = false;
    std::string_view created; // followed by the date text
    std::string_view missing; // followed by the date text
    bool emptyDateIsMissing = false;
    std::string_view unreadable;
    std::string_view daysSince; // followed by the days
    // Records the status "enrollment" with the day count in the user's runtime state.
    void (*writeStatus)(const platform::Platform& mac, std::string_view user,
                        std::int64_t daysRemaining) = nullptr;
    std::string (*quitting)(std::int64_t daysLeft) = nullptr;
};

extern const GracePeriodWording minorGracePeriodWording;

// Keeps a recently enrolled Mac out of enforcement. The grace period starts with the first check
// on the Mac, recorded as EnrollmentDate in the user's runtime state. Returns 1 when the grace
// period is switched off, the days past it when it is over, and -1 while the Mac is inside it:
// the caller then ends its run, the status "enrollment" recorded and the notice shown.
std::int64_t
checkEnrollmentGracePeriod(const platform::Platform& mac, const settings::MainSettings& main,
                           Moment now, std::string_view user,
                           const ShowEnrollmentNotification& showEnrollmentNotification,
                           const GracePeriodWording& wording = minorGracePeriodWording);

} // namespace veltrane::engine
