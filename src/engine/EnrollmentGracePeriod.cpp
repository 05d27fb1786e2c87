/*
 * Decides whether a freshly enrolled Mac is still inside its grace period and acts on that.
 * checkEnrollmentGracePeriod logs the setting and has recordedEnrollmentStart read, or first
 * write, the user's enrollment date. decideEnrollmentGrace then classifies it, and the states that
 * hold the run get a status write and a notification. Callers test holdsRun afterwards. A start
 * that cannot be recorded or decided lets the run go on as over.
 */
#include "engine/EnrollmentGracePeriod.hpp"

#include "engine/Enforcement.hpp"
#include "platform/Platform.hpp"
#include "settings/MainSettings.hpp"
#include "settings/RuntimeState.hpp"
#include "support/InternetDateTime.hpp"
#include "support/Saturating.hpp"

#include <algorithm>

namespace veltrane::engine {
namespace {

constexpr const auto& enrollmentDate = settings::runtimeKey.enrollmentDate;

// Writes only the enrollment date key; an empty written text passes no log line to record.
[[nodiscard]] bool recordStart(const settings::RuntimeStateStore& store, std::string_view user,
                               const std::string& text, std::string_view written, LogTag tag) {
    return store.record(
        user, {enrollmentDate.name},
        [&](plist::Dictionary& state) { set(state, enrollmentDate, text); },
        written.empty() ? std::string() : tag.line("🆕 ", std::string(written) + text), tag);
}

} // namespace

Expected<GraceDecision> decideEnrollmentGrace(const settings::MainSettings& main,
                                              const std::optional<std::string>& recordedStart,
                                              Moment now) {
    if (!main.enableEnrollmentGracePeriod) {
        return GraceDecision{GraceState::notEnabled};
    }
    // A missing start, as after a failed write, lets the run go on rather than holding it.
    if (!recordedStart) {
        return GraceDecision{GraceState::over};
    }
    const auto parsed = parseInternetDateTime(*recordedStart, true);
    if (!parsed) {
        return parsed.error();
    }
    // A start ahead of the clock would hold the Mac for as long as it lies ahead.
    const auto& enrolled = *parsed;
    if (!enrolled || *enrolled > now) {
        return GraceDecision{GraceState::unparseable};
    }
    const auto grace = main.enrollmentGracePeriodDays;
    const auto days = wholeDaysBetween(*enrolled, now);
    // Saturating subtraction keeps extreme settings from overflowing. With grace 14: 10 days gives
    // count -4, within, daysLeft 4. Exactly 14 days gives count 0, still within. 15 days gives
    // count 1, over.
    const auto count = subtractSaturating(days, grace);
    if (count > 0) {
        return GraceDecision{GraceState::over, days, count};
    }
    return GraceDecision{GraceState::within, days, count,
                         std::max<std::int64_t>(subtractSaturating(grace, days), 0)};
}

std::optional<std::string> recordedEnrollmentStart(const platform::Platform& mac,
                                                   std::string_view user, Moment now,
                                                   const EnrollmentStartLines& lines, LogTag tag) {
    const settings::RuntimeStateStore store(mac);
    // A failure to create the folder is logged only when the wording has a line for it, and
    // reading goes on either way.
    if (const auto created = store.createPreferencesFolder(user); !created && lines.folderFailed) {
        mac.log.write(std::string(*lines.folderFailed) + created.error().message);
    }
    const auto state = store.readIfPresent(user);
    const auto stored = state ? get(*state, enrollmentDate) : std::nullopt;
    // With emptyIsMissing, an empty stored text is treated as absent and replaced with now.
    if (stored && !(lines.emptyIsMissing && stored->empty())) {
        return stored;
    }
    const auto text = formatInternetDateTime(now, true);
    // The line is chosen by whether a plist was read: missing for an existing plist without the
    // key, created otherwise. A failed write returns none.
    if (!recordStart(store, user, text, state ? lines.missing : lines.created, tag)) {
        return std::nullopt;
    }
    return text;
}

const GracePeriodWording minorGracePeriodWording{
    .tag = minorTag,
    .disabled = "",
    .enabled = "Enrollment Grace Period enabled (",
    .start =
        {
            .folderFailed = "❌ Failed to create Preferences directory: ",
            .created = "Created plist with EnrollmentDate: ",
            .missing = "EnrollmentDate missing from existing plist — setting to today: ",
            .emptyIsMissing = false,
        },
    .unreadable = "⚠️ Failed to parse EnrollmentDate even after reset — defaulting to today",
    .daysSince = "Days since script enrollment: ",
    .writeStatus =
        [](const platform::Platform& mac, std::string_view user, std::int64_t daysRemaining) {
            settings::RuntimeStateStore(mac).writeUpdateStatus(
                user,
                {.available = false, .version = "enrollment", .daysRemaining = daysRemaining});
        },
    .quitting =
        [](std::int64_t) { return std::string("Mac within enrollment grace period; quitting."); },
};

GraceDecision
checkEnrollmentGracePeriod(const platform::Platform& mac, const settings::MainSettings& main,
                           Moment now, std::string_view user,
                           const ShowEnrollmentNotification& showEnrollmentNotification,
                           const GracePeriodWording& wording) {
    if (!main.enableEnrollmentGracePeriod) {
        if (!wording.disabled.empty()) {
            mac.log.write(wording.disabled);
        }
        return {GraceState::notEnabled};
    }
    const auto grace = main.enrollmentGracePeriodDays;
    mac.log.write(std::string(wording.enabled) + std::to_string(grace) + " days)");
    const auto decided = decideEnrollmentGrace(
        main, recordedEnrollmentStart(mac, user, now, wording.start, wording.tag), now);
    if (!decided) {
        // As when no start could be recorded: the gate holds nothing.
        mac.log.write(wording.tag.line("❌ ", decided.error().message));
        return {GraceState::over};
    }
    auto decision = *decided;
    // Days are logged only when they were computed, which an unparseable or missing start does not
    // do.
    if (decision.daysSinceEnrollment) {
        mac.log.write(std::string(wording.daysSince) +
                      std::to_string(*decision.daysSinceEnrollment));
    }
    switch (decision.state) {
    case GraceState::notEnabled:
    case GraceState::over:
        return decision;
    case GraceState::unparseable:
        mac.log.write(wording.unreadable);
        // An unreadable start is overwritten with now, and this run is held as if enrollment began
        // today. The status gets minus the grace days and the notification the full grace.
        if (!recordStart(settings::RuntimeStateStore(mac), user, formatInternetDateTime(now, true),
                         "", wording.tag)) {
            return {GraceState::over};
        }
        wording.writeStatus(mac, user, subtractSaturating(0, grace));
        if (!main.disableNotifications) {
            showEnrollmentNotification(grace);
        }
        return decision;
    case GraceState::within:
        // The status receives count, zero or below, while the notification and the quitting line
        // receive daysLeft, its magnitude.
        wording.writeStatus(mac, user, decision.count);
        if (!main.disableNotifications) {
            showEnrollmentNotification(decision.daysLeft);
        }
        mac.log.write(wording.quitting(decision.daysLeft));
        return decision;
    }
    return decision;
}

bool holdsRun(const GraceDecision& decision) {
    return decision.state == GraceState::within || decision.state == GraceState::unparseable;
}

} // namespace veltrane::engine
