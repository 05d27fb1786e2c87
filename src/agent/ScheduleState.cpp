#include "agent/ScheduleState.hpp"

#include "agent/DailyRunRule.hpp"
#include "platform/Platform.hpp"
#include "plist/DateConversion.hpp"
#include "support/InternetDateTime.hpp"
#include "support/LocalDates.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

namespace veltrane::agent {
namespace {

using settings::runtimeKey;

Moment nowOf(const platform::Clock& clock) {
    return std::chrono::floor<std::chrono::milliseconds>(clock.now());
}

constexpr std::array<std::string_view, 3> unversionedTargets = {"none", "beta", "enrollment"};

} // namespace

// The same file as runtimePlistPathForCurrentUser's.
std::string ScheduleState::userName() const {
    const auto user = mac_.users.processUser();
    return user ? user->name : std::string();
}

std::optional<Moment> ScheduleState::readDate(const settings::RuntimeKey<std::string>& key) const {
    const auto text = get(store_.read(userName()), key);
    if (!text) {
        return std::nullopt;
    }
    const auto parsed = parseInternetDateTime(*text, false);
    if (!parsed) {
        mac_.log.write("❌ Could not read " + std::string(key.name) + ": " + parsed.error().message);
        return std::nullopt;
    }
    return *parsed;
}

std::optional<Moment> ScheduleState::readLastRun() const {
    return readDate(runtimeKey.lastRun);
}

std::optional<Moment> ScheduleState::readLastScheduledRun() const {
    return readDate(runtimeKey.lastScheduledRun);
}

bool ScheduleState::writeLastScheduledRun(std::optional<settings::DailyRunTime> runTime) const {
    const auto now = nowOf(mac_.clock);
    auto date = now;
    if (runTime) {
        const auto today = todayAt(now, *runTime, mac_.machine.timeZone());
        if (!today) {
            mac_.log.write("❌ LastScheduledRun not updated: " + today.error().message);
            return false;
        }
        date = today->value_or(now);
        std::array<char, 3> minute{};
        std::snprintf(minute.data(), minute.size(), "%02d", runTime->minute);
        mac_.log.write("📅 Scheduled anchor: setting LastScheduledRun to today @ " +
                       std::to_string(runTime->hour) + ":" + minute.data());
    }
    const auto text = formatInternetDateTime(date);
    return store_.record(
        userName(), {runtimeKey.lastScheduledRun.name},
        [&](plist::Dictionary& state) { set(state, runtimeKey.lastScheduledRun, text); },
        "📅 Updated LastScheduledRun in plist: " + text);
}

bool ScheduleState::areScheduledRunsSuppressed() const {
    const auto user = userName();
    const auto until = get(store_.read(user), runtimeKey.scheduledRunsDisabledUntil);
    if (!until) {
        return false;
    }
    const auto moment = std::chrono::floor<std::chrono::milliseconds>(plist::momentOf(*until));
    if (moment > nowOf(mac_.clock)) {
        mac_.log.write(
            "⏸️  Scheduled runs suppressed until " +
            longDateTextOrUtc(moment, mac_.machine.timeZone(), mac_.machine.languages().front()));
        return true;
    }
    mac_.log.write("✅ scheduledRunsDisabledUntil has passed — removing key and resuming runs");
    // A date set anew since the read above stays. The runs resume either way: the date has come;
    // a failure is logged.
    ignoreResult(store_.record(
        user, {runtimeKey.scheduledRunsDisabledUntil.name},
        [&](plist::Dictionary& state) {
            if (get(state, runtimeKey.scheduledRunsDisabledUntil) == until) {
                remove(state, runtimeKey.scheduledRunsDisabledUntil);
            }
        },
        ""));
    return false;
}

std::optional<SkipMatch> ScheduleState::matchingSkip() const {
    const auto skip = store_.readSkipVersionForCurrentUser();
    if (!skip) {
        return std::nullopt;
    }
    const auto target = get(store_.read(userName()), runtimeKey.updateVersion);
    if (!target || target->empty() ||
        std::ranges::find(unversionedTargets, *target) != unversionedTargets.end()) {
        return std::nullopt;
    }
    if (settings::normalizeVersion(*skip) != settings::normalizeVersion(*target)) {
        return std::nullopt;
    }
    return SkipMatch{*target, *skip};
}

} // namespace veltrane::agent
