#pragma once

#include "engine/SelfUpdateFeed.hpp"
#include "platform/PlatformFwd.hpp"

#include <chrono>
#include <optional>
#include <string>

namespace veltrane::engine {

// What the application's own update check found.
struct SelfUpdateResult {
    enum class Outcome { notConfigured, upToDate, updateAvailable, failed };
    Outcome outcome = Outcome::failed;
    std::string currentVersion;       // the bundle's short version, "" when it names none
    std::optional<FeedItem> update{}; // updateAvailable: the release to offer
    std::string failure;              // failed: why, fit to be shown
};

struct SelfUpdateTimeouts {
    std::chrono::milliseconds idle{20'000};  // a request without progress ends as timed out
    std::chrono::milliseconds reply{25'000}; // the hard limit of the wait for the feed
};

// Fetches the update feed that the deployment names (UpdateFeedURL) and compares its newest
// release that the running system can take with the bundle's CFBundleVersion. Blocks while it
// waits for the feed; logs what it found. Nothing is downloaded, installed or run.
SelfUpdateResult checkForSelfUpdate(const platform::Platform& mac,
                                    SelfUpdateTimeouts timeouts = {});

} // namespace veltrane::engine
