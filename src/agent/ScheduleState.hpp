#pragma once

#include "platform/PlatformFwd.hpp"
#include "settings/ResourcePaths.hpp"
#include "settings/RuntimeState.hpp"
#include "support/UtcDateFormat.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace veltrane::agent {

// A skipped version that the service's last target matches, both as stored.
struct SkipMatch {
    std::string updateVersion;
    std::string skipVersion;
};

// The agent's reads and writes of the runtime state of the user it runs as: the daily schedule's
// anchor and the two hold-backs of the automatic runs.
class ScheduleState {
public:
    explicit ScheduleState(const platform::Platform& mac) : mac_(mac), store_(mac) {}

    // None when there is no file or key, or the text is no internet date-time.
    std::optional<Moment> readLastRun() const;
    std::optional<Moment> readLastScheduledRun() const;

    // Anchors the schedule at today's run time in the Mac's zone when one is given, else at now.
    // Whether the anchor was written.
    [[nodiscard]] bool writeLastScheduledRun(std::optional<settings::DailyRunTime> runTime) const;

    // True while scheduledRunsDisabledUntil lies ahead; a date that has come is removed, so the
    // runs resume.
    [[nodiscard]] bool areScheduledRunsSuppressed() const;

    // The skipped version when it equals the last target; an unversioned target ("none", "beta",
    // "enrollment") never matches.
    std::optional<SkipMatch> matchingSkip() const;

private:
    std::string userName() const;
    std::optional<Moment> readDate(const settings::RuntimeKey<std::string>& key) const;

    const platform::Platform& mac_;
    settings::RuntimeStateStore store_;
};

} // namespace veltrane::agent
