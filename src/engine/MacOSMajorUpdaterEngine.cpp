/*
 * Runs one pass of the major-upgrade engine for the console user. runOnce_Major checks the
 * notifier, the user, the target and the enforcement date, and hands off when the Mac already runs
 * the target or a newer major. It also stops early inside the enrollment grace period. Otherwise
 * releaseName and ensureInstaller find the release and make sure its installer is in
 * /Applications. The days since the enforcement date then decide, in remindOrEnforce, between a
 * reminder notice and, once due, the past-due command and handing over to Nudge. Runtime state
 * records the last run, the update status and the mode along the way.
 */
#include "engine/MacOSMajorUpdaterEngine.hpp"

#include "engine/CustomCommand.hpp"
#include "engine/Enforcement.hpp"
#include "engine/EnrollmentGracePeriod.hpp"
#include "engine/FullInstallers.hpp"
#include "engine/MacOSUpdaterEngine.hpp"
#include "engine/MacOSVersion.hpp"
#include "engine/NotifierDialogs.hpp"
#include "engine/NudgeHandOver.hpp"
#include "engine/NudgeJSON.hpp"
#include "engine/RunGates.hpp"
#include "engine/ToolTimeLimits.hpp"
#include "platform/Files.hpp"
#include "platform/Platform.hpp"
#include "platform/SystemTools.hpp"
#include "plist/DateConversion.hpp"
#include "settings/ResourcePaths.hpp"
#include "settings/RuntimeState.hpp"
#include "support/InternetDateTime.hpp"
#include "support/LocalDates.hpp"
#include "support/LogText.hpp"

#include <filesystem>

namespace veltrane::engine {
namespace {

constexpr LogTag tag = majorTag;
constexpr std::string_view complete = "✅ [Major] runOnce_Major complete";

// The major engine's wording for the shared grace gate. An EnrollmentDate that is missing or empty
// is set to today, and a Preferences folder that cannot be made is not logged. Inside the period,
// the status is written as not available, with version "enrollment" and the days remaining.
constexpr GracePeriodWording majorGracePeriodWording{
    .tag = majorTag,
    .disabled = "ℹ️  [Major] Enrollment grace period disabled – skipping",
    .enabled = "ℹ️  [Major] Enrollment grace period enabled (",
    .start =
        {
            .folderFailed = std::nullopt,
            .created = "Created plist with EnrollmentDate: ",
            .missing = "EnrollmentDate missing from existing plist — setting to today: ",
            .emptyIsMissing = true,
        },
    .unreadable = "⚠️  [Major] Failed to parse EnrollmentDate — defaulting to today",
    .daysSince = "ℹ️  [Major] Days since enrollment: ",
    .writeStatus =
        [](const platform::Platform& mac, std::string_view user, std::int64_t daysRemaining) {
            settings::RuntimeStateStore(mac).writeUpdateStatus(
                user, {.available = false, .version = "enrollment", .daysRemaining = daysRemaining},
                settings::majorStatusLine);
        },
    .quitting =
        [](std::int64_t daysLeft) {
            return "ℹ️  [Major] Within enrollment grace period (" + std::to_string(daysLeft) +
                   " days left) – quitting.";
        },
};

} // namespace

// Gives the start of the enforcement's local day in timeZone, as internet date-time text. An error
// from startOfLocalDay is passed on unchanged.
Expected<std::string> nudgeDateText(Moment enforcement, std::string_view timeZone) {
    const auto start = startOfLocalDay(enforcement, timeZone);
    if (!start) {
        return start.error();
    }
    return formatInternetDateTime(*start);
}

// onStopSpinner may be empty; remindOrEnforce checks it before calling it.
MacOSMajorUpdaterEngine::MacOSMajorUpdaterEngine(const platform::Platform& mac,
                                                 settings::AppSettings settings,
                                                 std::function<void()> onStopSpinner)
    : mac_(mac), settings_(std::move(settings)), onStopSpinner_(std::move(onStopSpinner)) {}

bool MacOSMajorUpdaterEngine::notifierExists() const {
    return engine::notifierExists(mac_, settings_.Branding_Settings,
                                  "❌ [Major] Notifier not found at ");
}

// Runs the shared gate with the major wording. Its notice callback shows the enrollment notice and
// logs the days that remain.
GraceDecision MacOSMajorUpdaterEngine::checkEnrollmentGracePeriod(std::string_view user,
                                                                  Moment now) const {
    return engine::checkEnrollmentGracePeriod(
        mac_, settings_.main(), now, user,
        [this](std::int64_t days) {
            startEnrollmentNotice(mac_, settings_, days);
            mac_.log.write("ℹ️  [Major] Enrollment notifier shown (" + std::to_string(days) +
                           " days remaining)");
        },
        majorGracePeriodWording);
}

MajorEngineResult MacOSMajorUpdaterEngine::runOnce_Major() {
    mac_.log.write("🚀 [Major] Starting runOnce_Major");
    // The notifier is checked before the user or any settings are read, so a missing notifier ends
    // the run with nothing recorded.
    if (!notifierExists()) {
        mac_.log.write("❌ [Major] Notifier not found – aborting major mode");
        return MajorEngineResult::fatalError;
    }
    const auto user = resolveRunUser(mac_, majorRunUserWording);
    if (!user) {
        mac_.log.write("❌ [Major] No console user – aborting major mode");
        return MajorEngineResult::fatalError;
    }
    const auto target = settings_.major().majorVersionToEnforce;
    mac_.log.write("ℹ️  [Major] majorVersionToEnforce = " + std::to_string(target));
    const auto& enforceDate = settings_.major().enforceMajorReleaseDate;
    // Without an enforcement date, no day count or Nudge date can be formed, so the run ends here.
    if (!enforceDate) {
        mac_.log.write("❌ [Major] enforceMajorReleaseDate not set in plist – aborting");
        return MajorEngineResult::fatalError;
    }
    const auto device = currentMacOSVersion(mac_.machine).major;
    mac_.log.write("ℹ️  [Major] Device macOS major = " + std::to_string(device));
    // An equal or a newer major ends the major engine's work. The major Nudge LaunchAgent is
    // unloaded, and a distinct result is returned for each case.
    if (device == target) {
        mac_.log.write("✅ [Major] Device already running major " + std::to_string(target) +
                       " – handing off to minor engine");
        unloadMajorNudgeLaunchAgent();
        return MajorEngineResult::alreadyOnTargetMajor;
    }
    if (device > target) {
        mac_.log.write("ℹ️  [Major] Device OS (" + std::to_string(device) +
                       ") is newer than target (" + std::to_string(target) +
                       ") – handing off to minor engine");
        unloadMajorNudgeLaunchAgent();
        return MajorEngineResult::deviceNewerThanTarget;
    }

    const settings::RuntimeStateStore state(mac_);
    // Now is cut to whole milliseconds, as the enforcement moment is below, so both sides of the
    // day count share one precision.
    const auto now = std::chrono::floor<std::chrono::milliseconds>(mac_.clock.now());
    // The grace check comes before any installer work, so a Mac inside the period neither lists
    // nor downloads an installer on this path. Its last run is still recorded.
    if (holdsRun(checkEnrollmentGracePeriod(user->name, now))) {
        mac_.log.write(
            "ℹ️  [Major] Device within enrollment grace period – skipping major enforcement");
        state.writeLastRun(user->name, tag);
        return MajorEngineResult::handled;
    }
    auto release = releaseName(user->name, target);
    // A missing release name or an installer not in place is fatal; both functions log their own
    // failure first.
    if (!release || !ensureInstaller(*release, user->name, target)) {
        return MajorEngineResult::fatalError;
    }
    mac_.log.write("✅ [Major] Installer present at " + installerAppPath(release->name));
    // The last run is recorded here only once the installer is present.
    state.writeLastRun(user->name, tag);

    const auto enforcement =
        std::chrono::floor<std::chrono::milliseconds>(plist::momentOf(*enforceDate));
    // As the log line states, count is positive after the enforcement date, so three days before
    // it gives -3. It becomes daysRemaining in the status and chooses the branch in
    // remindOrEnforce.
    const auto count = wholeDaysBetween(enforcement, now);
    mac_.log.write("ℹ️  [Major] enforcementCount = " + std::to_string(count) +
                   " (positive = past enforcement date)");
    const auto formed = nudgeDateText(enforcement, mac_.machine.timeZone());
    if (!formed) {
        mac_.log.write("❌ [Major] Nudge enforcement date: " + formed.error().message);
        return MajorEngineResult::fatalError;
    }
    const auto& nudgeDate = *formed;
    // Only a date text of exactly 20 characters is passed on to Nudge; any other length is fatal.
    if (nudgeDate.size() != 20) {
        mac_.log.write("❌ [Major] Nudge enforcement date format error: '" + nudgeDate + "'");
        return MajorEngineResult::fatalError;
    }
    mac_.log.write("ℹ️  [Major] Nudge enforcement date: " + nudgeDate);
    // Marks the target major as available, with count as its daysRemaining and the release name
    // beside it.
    state.writeUpdateStatus(
        user->name, {.available = true, .version = std::to_string(target), .daysRemaining = count},
        settings::majorStatusLine, release->name);
    state.writeCurrentMode("major", user->name, tag);
    return remindOrEnforce(user->name, user->uid, target, release->name, count, nudgeDate);
}

void MacOSMajorUpdaterEngine::unloadMajorNudgeLaunchAgent() const {
    // The log line is written only when startNudgeLaunchAgentUnload returns true.
    if (startNudgeLaunchAgentUnload(mac_, tag)) {
        mac_.log.write("ℹ️  [Major] Nudge LaunchAgent unloaded");
    }
}

// A cached name skips the listing but carries no installer version, so ensureInstaller lists the
// installers only if a download then turns out to be needed. A listed entry carries both the name
// and the version.
std::optional<MacOSMajorUpdaterEngine::Release>
MacOSMajorUpdaterEngine::releaseName(std::string_view user, std::int64_t target) const {
    if (auto cached = cachedMajorReleaseName(mac_, user, target)) {
        mac_.log.write("ℹ️  [Major] Using cached majorReleaseName '" + *cached +
                       "' for version " + std::to_string(target) +
                       " – skipping installer list fetch");
        return Release{std::move(*cached), std::nullopt};
    }
    const auto listing =
        runProcessCapturingOutput(mac_, platform::systemTool.softwareupdate,
                                  {"--list-full-installers"}, softwareupdateListingTimeLimit);
    mac_.log.write(logEntryShowing("ℹ️  [Major] Installer list:", listing.text, listing.dropped,
                                   TextPlacement::IndentedUnderHeading));
    const auto entry = resolveFullInstaller(target, listing.text);
    if (!entry) {
        mac_.log.write("❌ [Major] Could not resolve a macOS release for major version " +
                       std::to_string(target) +
                       " – may not be available via softwareupdate on this Mac");
        return std::nullopt;
    }
    mac_.log.write("ℹ️  [Major] Resolved: " + entry->releaseName + " " + entry->version);
    return Release{entry->releaseName, entry->version};
}

// An installer already at its path is accepted without checking its version. Otherwise the version
// is resolved if the cache lacked it, and a download is tried. The path is then checked again,
// because downloadMajorInstaller returns no result.
bool MacOSMajorUpdaterEngine::ensureInstaller(Release& release, std::string_view user,
                                              std::int64_t target) const {
    const auto installer = installerAppPath(release.name);
    if (!mac_.paths.exists(installer)) {
        if (!release.installerVersion) {
            mac_.log.write("⬇️  [Major] Installer missing and version not cached – fetching "
                           "installer list for download");
            // Unlike the listing in releaseName, this listing is not logged.
            const auto entry = resolveFullInstaller(
                target, runProcessCapturingOutput(mac_, platform::systemTool.softwareupdate,
                                                  {"--list-full-installers"},
                                                  softwareupdateListingTimeLimit)
                            .text);
            if (!entry) {
                mac_.log.write("❌ [Major] Could not resolve installer version for download – "
                               "aborting");
                return false;
            }
            // Because release is passed by reference, the caller's Release holds the resolved
            // version after this call.
            release.installerVersion = entry->version;
        }
        mac_.log.write("⬇️  [Major] Installer not found at " + installer +
                       " – attempting download");
        downloadMajorInstaller(mac_, settings_, release.name, *release.installerVersion, user);
    }
    if (!mac_.paths.exists(installer)) {
        mac_.log.write("❌ [Major] Installer still not present after download attempt – aborting");
        return false;
    }
    return true;
}

// When reminderDays gives a day count for count, the pending command runs, the spinner stops and
// the upgrade notice is shown unless notifications are off. That path returns without the
// completion log. Otherwise a count of 0 or more runs the past-due command and hands over to
// Nudge. A negative count with no reminder only logs completion.
MajorEngineResult MacOSMajorUpdaterEngine::remindOrEnforce(const std::string& user, uid_t uid,
                                                           std::int64_t target,
                                                           const std::string& releaseName,
                                                           std::int64_t count,
                                                           const std::string& nudgeDate) {
    const auto& main = settings_.main();
    if (const auto days = reminderDays(count)) {
        runCustomCommand(mac_, main.customPendingUpdateCommand, "customPendingUpdateCommand", tag);
        if (onStopSpinner_) {
            onStopSpinner_();
        }
        if (!main.disableNotifications) {
            showMajorUpgradeNotification(mac_, settings_, releaseName, target, *days);
        }
        return MajorEngineResult::handled;
    }
    if (count >= 0) {
        runCustomCommand(mac_, main.customPastDueCommand, "customPastDueCommand", tag);
        // An unset disableNudgeIntegration counts as off, so Nudge is used.
        if (main.disableNudgeIntegration.value_or(false)) {
            mac_.log.write(
                "ℹ️  [Major] disableNudgeIntegration is enabled — skipping Nudge JSON "
                "write and LaunchAgent");
        } else {
            handOverToNudge(user, uid, target, releaseName, nudgeDate);
        }
    }
    mac_.log.write(std::string(complete));
    return MajorEngineResult::handled;
}

// The Nudge JSON is written to its configured path first, whole or not at all. With
// enableNudgeLaunchAgent, the agent is installed even if that write failed, and Nudge is left to
// the agent. Without it, Nudge is started directly, but only when the JSON was written and Nudge
// is not already running for uid.
void MacOSMajorUpdaterEngine::handOverToNudge(const std::string& user, uid_t uid,
                                              std::int64_t target, const std::string& releaseName,
                                              const std::string& nudgeDate) const {
    const auto& major = settings_.major();
    const auto configuration = settings::ResourcePaths(mac_).nudgeJSONPath();
    // The required version is the target major with ".0" added, so 15 becomes "15.0". An unset
    // upgrade-button setting counts as off, and an unset URL as empty text.
    const auto json = renderMajorNudgeJSON(
        settings_.nudge(), nudgeDate, std::to_string(target) + ".0", installerAppPath(releaseName),
        major.enableNudgeActionUpgradeButton.value_or(false), major.nudgeActionURL.value_or(""));
    const auto written = platform::writeFileAtomically(mac_.paths.file(configuration), json);
    if (written) {
        mac_.log.write("✅ [Major] Wrote Nudge JSON to " + configuration);
    } else {
        mac_.log.write("❌ [Major] Failed to write Nudge JSON: " + written.error().message);
    }
    if (settings_.main().enableNudgeLaunchAgent) {
        if (written) {
            mac_.log.write("ℹ️  [Major] Nudge JSON written — launch deferred to LaunchAgent");
        }
        if (const auto agent = installNudgeLaunchAgent(mac_, settings_, user, tag)) {
            mac_.log.write("✅ [Major] Nudge LaunchAgent created and loaded at " + *agent);
        }
        return;
    }
    if (!written) {
        return;
    }
    if (isNudgeRunning(mac_, uid, tag)) {
        mac_.log.write("ℹ️  [Major] Nudge is already running for user " + user + " (uid " +
                       std::to_string(uid) + ") — skipping relaunch");
        return;
    }
    // Nudge is started without waiting for it, and only a failure to start it is logged as an
    // error.
    if (const auto started = mac_.processes.start(nudgeStart(mac_)); !started) {
        mac_.log.write("❌ [Major] Failed to launch Nudge: " + started.error().message);
        return;
    }
    mac_.log.write("🚀 [Major] Nudge launched");
}

} // namespace veltrane::engine
