#pragma once

#include "platform/Files.hpp"
#include "platform/Platform.hpp"
#include "plist/Value.hpp"
#include "support/Expected.hpp"
#include "support/LogTag.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace veltrane::settings {

// A key of the runtime state, with the type its readers take (a value of another type counts as
// absent) and what it holds. It stands for its name where a key is asked for.
template <class T> struct RuntimeKey {
    std::string_view key;
    std::string_view meaning;
    constexpr operator std::string_view() const { return key; }
};

// The runtime state's keys.
struct RuntimeStateKeys {
    RuntimeKey<bool> updateAvailable{
        "updateAvailable",
        "true when the last check found the Mac behind its target (in Major Mode: the upgrade "
        "pending); false when it is up to date, runs a newer version or is in the enrollment "
        "grace period"};
    RuntimeKey<std::string> updateVersion{
        "updateVersion",
        "the target version the last check found; \"none\": up to date, \"beta\": the Mac runs a "
        "newer version, \"enrollment\": in the grace period; in Major Mode the major release, "
        "such as \"26\""};
    RuntimeKey<std::int64_t> daysRemaining{
        "daysRemaining",
        "the day count: below 0 before the deadline, 0 on it, the days past it after it; in the "
        "grace period the days since enrollment minus its length; 0 with \"none\" and \"beta\""};
    RuntimeKey<std::string> lastRun{
        "LastRun",
        "when the last check got the service's answer (in Major Mode: found its installer) or "
        "stopped in the grace period, such as 2026-07-02T08:15:00Z"};
    RuntimeKey<std::string> lastScheduledRun{
        "LastScheduledRun",
        "the daily schedule's anchor, in the same form: today at `dailyRunTime`, or the moment "
        "of a run"};
    RuntimeKey<std::string> enrollmentDate{
        "EnrollmentDate",
        "the start of the enrollment grace period, the first check on the Mac, such as "
        "2026-07-02T08:15:00.123Z"};
    RuntimeKey<std::string> currentMode{
        "currentMode", "\"minor\" or \"major\": which engine recorded the status last"};
    RuntimeKey<std::string> majorReleaseName{
        "majorReleaseName",
        "the name of the major release that Major Mode enforces, as the full-installer listing "
        "gives it"};
    RuntimeKey<std::int64_t> majorInstallerDownloadError{
        "majorInstallerDownloadError",
        "the exit status of the last failed download of the full installer"};
    RuntimeKey<std::int64_t> softwareupdateError{
        "softwareupdateError",
        "enforcement stopped before Nudge: 0 when `softwareupdate --list` offered no new "
        "software, else its exit status (1 when it could not be run); removed when a later "
        "listing names the target or lacks it, or the check is switched off"};
    RuntimeKey<bool> softwareupdateCheckMatch{
        "softwareupdateCheckMatch",
        "false: the listing did not name the target and enforcement went on; removed when a "
        "later listing names the target, offers nothing or fails, or the check is switched off"};
    RuntimeKey<std::string> skipmacOSVersion{
        "skipmacOSVersion",
        "the version that `--skip-macosversion` skips, as typed; removed by `--remove-skip`"};
    RuntimeKey<plist::Date> scheduledRunsDisabledUntil{
        "scheduledRunsDisabledUntil",
        "00:00:01 local time on the day given to `--disable-updates-until`; removed by "
        "`--resume-updates`, and by the agent once it has passed"};
};
inline constexpr RuntimeStateKeys runtimeKey{};

// Every key above, for the README's table of the state. The binding names every member, so that
// a key added above and left out here does not compile.
constexpr auto everyRuntimeKey(const RuntimeStateKeys& keys) {
    const auto& [updateAvailable, updateVersion, daysRemaining, lastRun, lastScheduledRun,
                 enrollmentDate, currentMode, majorReleaseName, majorInstallerDownloadError,
                 softwareupdateError, softwareupdateCheckMatch, skipmacOSVersion,
                 scheduledRunsDisabledUntil] = keys;
    return std::tuple{updateAvailable,
                      updateVersion,
                      daysRemaining,
                      lastRun,
                      lastScheduledRun,
                      enrollmentDate,
                      currentMode,
                      majorReleaseName,
                      majorInstallerDownloadError,
                      softwareupdateError,
                      softwareupdateCheckMatch,
                      skipmacOSVersion,
                      scheduledRunsDisabledUntil};
}
inline constexpr auto runtimeStateKeys = everyRuntimeKey(runtimeKey);

// The largest runtime state read; a larger file is treated as one that does not decode.
inline constexpr std::size_t maxRuntimeStateBytes = 1 << 20;

// The per-user runtime state property list. It is owned by no object: every writer reads the
// whole dictionary, changes its own keys and writes it back. Writers are serialised by a lock file
// beside the plist, so that no writer's keys are lost to another's, and every write replaces the
// file atomically, so that a crash leaves the old or the new file.
class RuntimeStateStore {
public:
    explicit RuntimeStateStore(const platform::Platform& mac) : mac_(mac) {}

    // Whose file: the user database's home folder for the name, or "/Users/<name>" when the
    // database does not know it. Mac paths.
    std::string runtimePlistPath(std::string_view userName) const;
    std::string runtimePlistPathForCurrentUser() const;

    // The user's whole state: none when there is no file, or one that is not a property-list
    // dictionary; an Error when the file is there but may not or cannot be read.
    Expected<std::optional<plist::Dictionary>> load(std::string_view userName) const;
    // None when the file is missing, unreadable or not a dictionary.
    [[nodiscard]] std::optional<plist::Dictionary> readIfPresent(std::string_view userName) const;
    // The same, empty in those cases.
    plist::Dictionary read(std::string_view userName) const;

    // The access rule: under the lock, read the user's whole state, let change set or remove its
    // own keys, write it all back. The folder is not created when it is missing. A file that is
    // there but does not decode is moved aside (the move is logged) and the state starts empty;
    // one that cannot be read fails the update and stays as it is.
    Expected<Done> update(std::string_view userName,
                          const std::function<void(plist::Dictionary&)>& change) const;

    // The same two for a user the caller has already looked up in the database.
    Expected<std::optional<plist::Dictionary>> load(const platform::User& user) const;
    Expected<Done> update(const platform::User& user,
                          const std::function<void(plist::Dictionary&)>& change) const;

    // The same for a writer whose outcome is logged: `written` (when not empty) once the keys are
    // in the file, or "❌ Failed to write <keys> to <path>: <cause>" (with the tag after the
    // marker). Whether they were written.
    [[nodiscard]] bool record(std::string_view userName, const std::vector<std::string_view>& keys,
                              const std::function<void(plist::Dictionary&)>& change,
                              std::string_view written, LogTag tag = minorTag) const;

    // Creates the Preferences folder of the user's home and the folders above it.
    Expected<Done> createPreferencesFolder(std::string_view userName) const;

    // The shared writers and readers; the writers log as record does, with the engine's tag.
    void writeUpdateStatus(std::string_view user, bool available, const std::string& version,
                           std::int64_t daysRemaining) const;
    void writeLastRun(std::string_view user, LogTag tag = minorTag) const;
    void writeCurrentMode(const std::string& mode, std::string_view user,
                          LogTag tag = minorTag) const;
    bool isVersionSkipped(const std::string& target, std::string_view user) const;
    [[nodiscard]] std::optional<std::string> readSkipVersionForCurrentUser() const;

private:
    // The file and the guard of its writes, from one look-up of the user.
    struct UserFile {
        platform::FilePath file;
        std::optional<platform::WriteGuard> guard;
    };
    UserFile fileOf(std::string_view userName) const;
    UserFile fileOf(const std::optional<platform::User>& user, std::string_view userName) const;
    Expected<std::optional<plist::Dictionary>> load(const UserFile& file) const;
    Expected<Done> update(const UserFile& file,
                          const std::function<void(plist::Dictionary&)>& change) const;
    std::string processUserName() const;
    // The state of a file that may be moved aside; none when it is to start empty.
    Expected<std::optional<plist::Dictionary>> loadForUpdate(const platform::Folder& folder,
                                                             const std::string& name) const;

    const platform::Platform& mac_;
};

// Splits at the dots, drops empty parts and pads with "0" parts to three: "14..1" is "14.1.0".
// Parts stay text: nothing is trimmed and leading zeros stay.
std::string normalizeVersion(std::string_view version);

} // namespace veltrane::settings
