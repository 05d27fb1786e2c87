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

// What a `softwareupdate --list` listing says of the target macOS version.
enum class ListingFinding { listed, notListed, nothingNew };

// "No new software available" anywhere wins; otherwise the target is listed when `version`
// stands, as it is (so "15.1.0" is not found where "15.1" is), inside an entry for macOS: a
// "* Label: " line whose label names macOS, or whose title names it on the lines indented below
// it ("Title: macOS Sequoia 15.2, Version: 15.2, ..."). Another product's entry of the same
// number (Safari, the Command Line Tools) and text outside every entry (the tool's headings and
// noise) never count.
ListingFinding findTargetInListing(std::string_view listing, std::string_view version);

// Asks softwareupdate whether the update to `version` is really offered, judged by
// findTargetInListing on the start of the listing that the runner keeps.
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
