#pragma once

#include "platform/PlatformFwd.hpp"

#include <string>
#include <string_view>

namespace veltrane::engine {

// What softwareupdate --list said of the target version.
struct SoftwareUpdateVerification {
    // Completed: 0 the target is listed, 1 it is not, 2 nothing new is offered. Not completed:
    // the tool's non-zero exit status, or 1 when it did not start or outlasted its time limit.
    int code = 0;
    bool completed = false;
    friend bool operator==(const SoftwareUpdateVerification&,
                           const SoftwareUpdateVerification&) = default;
};

// Asks softwareupdate whether the update to `version` is really offered; the version text is
// looked for as it is, so "15.1.0" is not found in a listing of "15.1", and only in the start of
// the listing that the runner keeps.
SoftwareUpdateVerification verifySoftwareUpdateListing(const platform::Platform& mac,
                                                       const std::string& version);

// The runtime-state record of the verification, in the run user's file. Each outcome leaves only
// its own key: either writer removes the other's, in the same write.
void writeSoftwareUpdateError(const platform::Platform& mac, int code, std::string_view user);
void writeSoftwareUpdateCheckMatch(const platform::Platform& mac, bool match,
                                   std::string_view user);
// Removes both keys when the file holds either; creates no file.
void clearSoftwareUpdateStatus(const platform::Platform& mac, std::string_view user);

} // namespace veltrane::engine
