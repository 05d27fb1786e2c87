#pragma once

#include "platform/PlatformFwd.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace veltrane::agent {

// What the engines and the command line last recorded in the runtime state of the user the agent
// runs as, as the status menu reads it. A missing file or key, or a value of another type, is the
// member's default.
struct RuntimeStatus {
    bool updateAvailable = false;
    std::optional<std::string> updateVersion{};
    std::optional<std::int64_t> daysRemaining{};
    std::optional<std::int64_t> softwareupdateError{};
    std::optional<bool> softwareupdateCheckMatch{};
    // An empty text counts as absent.
    std::optional<std::string> currentMode{};
    std::optional<std::string> majorReleaseName{};
    // The suppression date in the long date style, only while it lies ahead.
    std::optional<std::string> scheduledRunsDisabledUntil{};

    bool isInEnrollmentGracePeriod() const { return updateVersion == "enrollment"; }
    // The last check found nothing to do: no update pending and the Mac on the target, or on a
    // newer or beta release.
    bool isUpToDate() const {
        return !updateAvailable && (updateVersion == "none" || updateVersion == "beta");
    }
};

// Reads the whole file afresh; a suppression date that has passed is left in it.
RuntimeStatus readRuntimeStatus(const platform::Platform& mac);

} // namespace veltrane::agent
