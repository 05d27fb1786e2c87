#pragma once

#include "platform/Platform.hpp"
#include "settings/AppSettings.hpp"
#include "support/UtcDateFormat.hpp"

#include <cstdint>
#include <functional>
#include <string_view>

namespace veltrane::engine {

// The enrollment notice, given the days of grace that are left.
using ShowEnrollmentNotification = std::function<void(std::int64_t daysLeft)>;

// Keeps a recently enrolled Mac out of enforcement. The grace period starts with the first check
// on the Mac, recorded as EnrollmentDate in the user's runtime state. Returns 1 when the grace
// period is switched off, the days past it when it is over, and -1 while the Mac is inside it:
// the caller then ends its run, the status "enrollment" recorded and the notice shown.
std::int64_t
checkEnrollmentGracePeriod(const platform::Platform& mac, const settings::MainSettings& main,
                           Moment now, std::string_view user,
                           const ShowEnrollmentNotification& showEnrollmentNotification);

} // namespace veltrane::engine
