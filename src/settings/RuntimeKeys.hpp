#pragma once

#include "plist/Value.hpp"
#include "support/MemberTuple.hpp"
#include "support/SameKind.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

namespace veltrane::settings {

// A key of the runtime state, with the type its readers take (a value of another type counts as
// absent) and what it holds. The state is read and written through the key, never by its name
// alone, so that the type is the key's.
template <class T> struct RuntimeKey {
    std::string_view name;
    std::string_view meaning;
};

// The value under the key when it has the key's type; one of another type counts as absent.
template <class T> std::optional<T> get(const plist::Dictionary& state, const RuntimeKey<T>& key) {
    return plist::valueOf<T>(state, key.name);
}

// Sets the key to a value of its type (see SameKind): a key is never written with another.
template <class T, class V>
void set(plist::Dictionary& state, const RuntimeKey<T>& key, V&& value) {
    static_assert(SameKind<V, T>, "the value is not of the runtime key's type");
    if constexpr (SameKind<V, T>) {
        state.insert_or_assign(std::string(key.name), T(std::forward<V>(value)));
    }
}

template <class T> void remove(plist::Dictionary& state, const RuntimeKey<T>& key) {
    state.erase(std::string(key.name));
}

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

// Every key above, in their order, for the README's table of the state: a key is one member of
// RuntimeStateKeys, and this list follows from it.
inline constexpr auto runtimeStateKeys = membersOf(runtimeKey);

} // namespace veltrane::settings
