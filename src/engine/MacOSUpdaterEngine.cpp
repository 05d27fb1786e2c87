/*
 * Runs one minor-update check. After the notifier, beta, run-user and grace-period gates, it asks
 * the update-information service for the target, compares it with the running version and records
 * the result in the runtime state. When an update is due, it computes the day count against the
 * enforcement date. On a milestone day it shows a reminder; from the deadline on, it runs the
 * past-due command, checks softwareupdate's listing and hands the Mac over to Nudge.
 */
#include "engine/MacOSUpdaterEngine.hpp"

#include "engine/CustomCommand.hpp"
#include "engine/Enforcement.hpp"
#include "engine/EnrollmentGracePeriod.hpp"
#include "engine/MacOSVersion.hpp"
#include "engine/NotifierDialogs.hpp"
#include "engine/NudgeHandOver.hpp"
#include "engine/RunGates.hpp"
#include "engine/SoftwareUpdateCheck.hpp"
#include "platform/Platform.hpp"
#include "settings/DeploymentConfiguration.hpp"
#include "settings/RuntimeState.hpp"
#include "support/LogText.hpp"
#include "support/PlainName.hpp"
#include "support/Split.hpp"

#include <algorithm>
#include <array>

namespace veltrane::engine {
namespace {

// Day counts on which a reminder is shown. Counts are negative before the deadline and zero or
// more from it on.
constexpr std::array<std::int64_t, 10> reminderMilestones{-30, -25, -20, -15, -10,
                                                          -5,  -4,  -3,  -2,  -1};
constexpr std::string_view runComplete = "macOS Update Script Run is Complete!";

} // namespace

std::string paddedTargetText(const std::string& serviceText) {
    switch (splitDroppingEmpty(serviceText, '.').size()) {
    case 1:
        return serviceText + ".0.0";
    case 2:
        return serviceText + ".0";
    default:
        return serviceText;
    }
}

// Only the ten milestone counts give a value, their negation: -5 gives 5 days, while -7 or 0 give
// none.
std::optional<std::int64_t> reminderDays(std::int64_t count) {
    if (std::ranges::find(reminderMilestones, count) == reminderMilestones.end()) {
        return std::nullopt;
    }
    return -count;
}

MacOSUpdaterEngine::MacOSUpdaterEngine(const platform::Platform& mac,
                                       settings::AppSettings settings, std::ostream& standardOutput,
                                       UpdateServiceTimeouts timeouts)
    : mac_(mac), settings_(std::move(settings)), standardOutput_(standardOutput),
      timeouts_(timeouts) {}

// The last-run stamp is written only when the grace period holds the run or once the service
// answers, so an unanswered service or an earlier gate leaves it untouched.
MinorRunEnd MacOSUpdaterEngine::runOnce() {
    if (!notifierExists(mac_, settings_.Branding_Settings) || isBetaOS(mac_)) {
        return MinorRunEnd::finished;
    }
    const auto user = resolveRunUser(mac_);
    if (!user) {
        return MinorRunEnd::finished;
    }
    const settings::RuntimeStateStore state(mac_);
    const auto& main = settings_.main();

    const auto current = currentMacOSVersion(mac_.machine);
    const auto now = std::chrono::floor<std::chrono::milliseconds>(mac_.clock.now());
    // The API form drops trailing zero parts, so 15.0.0 is sent as "15.0" and 15.1.0 as "15.1".
    const auto apiVersion = apiVersionString(current.major, current.minor, current.patch);
    mac_.log.write("Using macOS version for API: " + apiVersion);

    // The callback shows the enrollment notice with the days left; holdsRun decides from the
    // returned decision whether the run stops here.
    const auto grace =
        checkEnrollmentGracePeriod(mac_, main, now, user->name, [this](std::int64_t days) {
            showEnrollmentNotification(mac_, settings_, days);
        });
    if (holdsRun(grace)) {
        state.writeLastRun(user->name);
        return MinorRunEnd::finished;
    }

    mac_.log.write("Update Enforcement set to: " + std::to_string(main.enforceUpdateOnDay) +
                   " days");
    UpdateInfoClient service(mac_, main, settings::readDeploymentConfiguration(mac_), timeouts_);
    const auto info = service.fetchUpdateInfo(apiVersion);
    if (!info) {
        return MinorRunEnd::serviceUnanswered;
    }
    const auto& target = info->version;
    // A service answer of "15.2" is parsed as "15.2.0", while the unpadded text is what gets
    // stored, shown in the reminder and compared for skipping.
    const auto padded = paddedTargetText(target);
    state.writeLastRun(user->name);
    // The mode is recorded before the target is validated, so it is set even when the run then
    // ends on an invalid or equal version.
    state.writeCurrentMode("minor", user->name);

    // The service's text goes into the runtime state, Nudge's configuration and tools' arguments:
    // one that is no plain name is as invalid as one that does not parse.
    const auto targetTriple = isPlainName(target) ? parseVersionTriple(padded) : std::nullopt;
    if (!targetTriple) {
        mac_.log.write(asOneLogLine("Invalid target macOS version from API: " + padded));
        return MinorRunEnd::finished;
    }
    // Equal and lower targets both record no update available, differing only in the version text,
    // and unload the Nudge LaunchAgent when its file exists.
    if (*targetTriple == current) {
        state.writeUpdateStatus(user->name,
                                {.available = false, .version = "none", .daysRemaining = 0});
        // No Nudge to unload, or a launchctl that did not start (logged): the run ends either way.
        ignoreResult(startNudgeLaunchAgentUnload(mac_));
        mac_.log.write("Mac already has the latest macOS version.");
        return MinorRunEnd::finished;
    }
    if (*targetTriple < current) {
        state.writeUpdateStatus(user->name,
                                {.available = false, .version = "beta", .daysRemaining = 0});
        ignoreResult(startNudgeLaunchAgentUnload(mac_)); // as above
        mac_.log.write("Mac appears to run a newer (possibly beta) OS; quitting.");
        return MinorRunEnd::finished;
    }

    // The count and the date come from the service's release date, the configured days and now; a
    // failure or a missing date ends the run without writing the update status.
    const auto computed = computeEnforcement(info->releaseDate, main.enforceUpdateOnDay, now);
    if (!computed) {
        mac_.log.write("Failed to compute Nudge enforcement date: " + computed.error().message);
        return MinorRunEnd::finished;
    }
    const auto& enforcement = *computed;
    if (!enforcement.enforcementDate) {
        mac_.log.write("Failed to compute Nudge enforcement date.");
        return MinorRunEnd::finished;
    }
    // A failed unload is logged, and the next run tries again; this one goes on either way.
    ignoreResult(startNudgeLaunchAgentUnload(mac_));
    mac_.log.write("Enforcement count: " + std::to_string(enforcement.count));
    // The status is written before the skip check, so a skipped version still shows as available
    // with its day count.
    state.writeUpdateStatus(
        user->name, {.available = true, .version = target, .daysRemaining = enforcement.count});

    if (state.isVersionSkipped(target, user->name)) {
        mac_.log.write("⏭️  runOnce: target version " + target +
                       " matches skipmacOSVersion — suppressing enforcement");
        return MinorRunEnd::finished;
    }
    remindOrHandOver(*user, target, enforcement.count, *enforcement.enforcementDate);
    return MinorRunEnd::finished;
}

// Three outcomes by count. A milestone reminds, any other negative count only logs, and zero or
// more enforces. For example, -10 reminds with 10 days, -12 only logs, and 3 runs the past-due
// command before softwareupdate and Nudge.
void MacOSUpdaterEngine::remindOrHandOver(const RunUser& user, const std::string& target,
                                          std::int64_t count, const std::string& enforcementDate) {
    const auto& main = settings_.main();
    if (const auto days = reminderDays(count)) {
        // The pending command runs on each milestone day even with notifications off; the spinner
        // stops before the reminder, which blocks until answered.
        runCustomCommand(mac_, main.customPendingUpdateCommand, "customPendingUpdateCommand");
        if (onStopSpinner) {
            onStopSpinner();
        }
        if (!main.disableNotifications) {
            showUpdateNotification(mac_, settings_, target, *days);
        }
        return;
    }
    if (count < 0) {
        mac_.log.write(std::string(runComplete));
        return;
    }
    // The past-due command runs before the softwareupdate check, so it runs even when that check
    // then stops enforcement.
    runCustomCommand(mac_, main.customPastDueCommand, "customPastDueCommand");
    if (!verifyBeforeNudge(user, target)) {
        mac_.log.write(std::string(runComplete));
        return;
    }
    handOverToNudge(user, target, enforcementDate);
    mac_.log.write(std::string(runComplete));
}

// Each outcome also records the check for the user: cleared, marked as a mismatch, or written as
// an error.
bool MacOSUpdaterEngine::verifyBeforeNudge(const RunUser& user, const std::string& target) {
    if (settings_.main().disableNudgeSoftwareUpdateMatch.value_or(false)) {
        mac_.log.write(
            "ℹ️  disableNudgeSoftwareUpdateMatch is enabled — skipping softwareupdate "
            "--list check");
        clearSoftwareUpdateStatus(mac_, user.name);
        return true;
    }
    const auto verification = verifySoftwareUpdateListing(mac_, target);
    if (!verification.completed) {
        mac_.log.write("⚠️  softwareupdate --list exited with error code " +
                       std::to_string(verification.code) + " — skipping Nudge enforcement");
        writeSoftwareUpdateError(mac_, verification.code, user.name);
        return false;
    }
    // Only codes 0 and 1 let enforcement go on, 1 being recorded as a mismatch; any other code
    // ends it.
    switch (verification.code) {
    case 0:
        mac_.log.write("✅  softwareupdate --list confirmed " + target +
                       " is available — proceeding with enforcement");
        clearSoftwareUpdateStatus(mac_, user.name);
        return true;
    case 1:
        mac_.log.write("⚠️  softwareupdate --list did not include " + target +
                       " — recording mismatch but continuing with enforcement");
        writeSoftwareUpdateCheckMatch(mac_, false, user.name);
        return true;
    default:
        mac_.log.write(
            "⚠️  softwareupdate --list reports no updates available — skipping Nudge "
            "enforcement");
        writeSoftwareUpdateError(mac_, 0, user.name);
        return false;
    }
}

// With integration off nothing is written. Without the LaunchAgent option, the JSON is written and
// Nudge started at once. With it, the JSON is written and the agent installed and loaded, which
// runs Nudge at load.
void MacOSUpdaterEngine::handOverToNudge(const RunUser& user, const std::string& target,
                                         const std::string& enforcementDate) {
    const auto& main = settings_.main();
    if (main.disableNudgeIntegration.value_or(false)) {
        mac_.log.write(
            "ℹ️  disableNudgeIntegration is enabled — skipping Nudge JSON write and "
            "LaunchAgent");
        return;
    }
    if (!main.enableNudgeLaunchAgent) {
        writeNudgeJSONAndLaunch(mac_, settings_, user, target, enforcementDate);
        return;
    }
    // A failed JSON write is only logged here; the agent is still installed and points at the
    // configuration's path.
    if (const auto written = writeNudgeJSON(mac_, settings_, target, enforcementDate); written) {
        mac_.log.write("ℹ️  Nudge JSON written — launch deferred to LaunchAgent");
    } else {
        mac_.log.write("Failed to write Nudge JSON: " + written.error().message);
    }
    if (const auto agent = installNudgeLaunchAgent(mac_, settings_, user.name)) {
        standardOutput_ << "LaunchAgent path: " << *agent << std::endl;
    }
}

} // namespace veltrane::engine
