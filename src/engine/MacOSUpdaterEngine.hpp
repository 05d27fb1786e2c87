#pragma once

#include "engine/RunGates.hpp"
#include "engine/UpdateInfoClient.hpp"
#include "platform/PlatformFwd.hpp"
#include "settings/AppSettings.hpp"

#include <functional>
#include <ostream>
#include <string>

namespace veltrane::engine {

// How a minor-update run ended, for a caller that reports it.
enum class MinorRunEnd {
    // The run went its way: a gate held it (a beta release, the login window, the grace
    // period), or it acted on the service's answer.
    finished,
    // No address of the update-information service gave an answer (none reached, a refusal, no
    // usable reply, none configured): nothing was checked.
    serviceUnanswered,
};

// One minor-update check of the Mac: its gates, the service's target, the day count, the
// reminders and, from the deadline on, the softwareupdate check and the hand-over to Nudge. Every
// way out leaves its outcome in the run user's runtime state. Made per run, with its own settings.
class MacOSUpdaterEngine {
public:
    MacOSUpdaterEngine(const platform::Platform& mac, settings::AppSettings settings,
                       std::ostream& standardOutput, UpdateServiceTimeouts timeouts = {});

    // Called once, on the run's thread, right before the reminder that the run waits for.
    std::function<void()> onStopSpinner;

    // Runs the check to its end on the caller's thread.
    [[nodiscard]] MinorRunEnd runOnce();

private:
    void remindOrHandOver(const RunUser& user, const std::string& target, std::int64_t count,
                          const std::string& enforcementDate);
    // False when the check found nothing to enforce and the run ends.
    [[nodiscard]] bool verifyBeforeNudge(const RunUser& user, const std::string& target);
    void handOverToNudge(const RunUser& user, const std::string& target,
                         const std::string& enforcementDate);

    const platform::Platform& mac_;
    settings::AppSettings settings_;
    std::ostream& standardOutput_;
    UpdateServiceTimeouts timeouts_;
};

// The service's version text padded to three parts for parsing: "15" is "15.0.0", "15.1" is
// "15.1.0"; empty parts do not count, so "15..1" becomes "15..1.0".
std::string paddedTargetText(const std::string& serviceText);

// The days a reminder tells on the count's milestone day (30, 25, ... 5, 4, 3, 2, 1 days left),
// none on any other day.
std::optional<std::int64_t> reminderDays(std::int64_t count);

} // namespace veltrane::engine
