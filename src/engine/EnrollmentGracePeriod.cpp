#include "engine/EnrollmentGracePeriod.hpp"

#include "engine/Enforcement.hpp"
#include "settings/RuntimeState.hpp"
#include "support/InternetDateTime.hpp"
#include "support/Saturating.hpp"

#include <algorithm>

namespace veltrane::engine {
namespace {

using settings::runtime_key::enrollmentDate;

void writeEnrollmentDate(const settings::RuntimeStateStore& store, std::string_view user,
                         const std::string& text) {
    (void)store.update(user, [&](plist::Dictionary& state) {
        state.insert_or_assign(std::string(enrollmentDate), text);
    });
}

// The stored start of the grace period; a missing one is recorded now first.
std::string enrollmentText(const platform::Platform& mac, const settings::RuntimeStateStore& store,
                           std::string_view user, const std::string& now,
                           const GracePeriodWording& wording) {
    const auto state = store.readIfPresent(user);
    if (!state) {
        writeEnrollmentDate(store, user, now);
        mac.log.write(std::string(wording.created) + now);
        return now;
    }
    auto stored = plist::valueOf<std::string>(*state, enrollmentDate);
    if (stored && !(wording.emptyDateIsMissing && stored->empty())) {
        return *stored;
    }
    writeEnrollmentDate(store, user, now);
    mac.log.write(std::string(wording.missing) + now);
    return now;
}

} // namespace

const GracePeriodWording minorGracePeriodWording{
    .disabled = "",
    .enabled = "Enrollment Grace Period enabled (",
    .logsFolderFailure = true,
    .created = "🆕 Created plist with EnrollmentDate: ",
    .missing = "🆕 EnrollmentDate missing from existing plist — setting to today: ",
    .emptyDateIsMissing = false,
    .unreadable = "⚠️ Failed to parse EnrollmentDate even after reset — defaulting to today",
    .daysSince = "Days since script enrollment: ",
    .writeStatus =
        [](const platform::Platform& mac, std::string_view user, std::int64_t daysRemaining) {
            settings::RuntimeStateStore(mac).writeUpdateStatus(user, false, "enrollment",
                                                               daysRemaining);
        },
    .quitting =
        [](std::int64_t) { return std::string("Mac within enrollment grace period; quitting."); },
};

std::int64_t
checkEnrollmentGracePeriod(const platform::Platform& mac, const settings::MainSettings& main,
                           Moment now, std::string_view user,
                           const ShowEnrollmentNotification& showEnrollmentNotification,
                           const GracePeriodWording& wording) {
    if (!main.enableEnrollmentGracePeriod) {
        if (!wording.disabled.empty()) {
            mac.log.write(wording.disabled);
        }
        return 1;
    }
    const auto grace = main.enrollmentGracePeriodDays;
    mac.log.write(std::string(wording.enabled) + std::to_string(grace) + " days)");
    const settings::RuntimeStateStore store(mac);
    if (const auto created = store.createPreferencesFolder(user);
        !created && wording.logsFolderFailure) {
        mac.log.write("❌ Failed to create Preferences directory: " + created.error().message);
    }

    const auto nowText = formatInternetDateTime(now, true);
    const auto enrolled =
        parseInternetDateTime(enrollmentText(mac, store, user, nowText, wording), true);
    if (!enrolled) {
        mac.log.write(wording.unreadable);
        writeEnrollmentDate(store, user, nowText);
        wording.writeStatus(mac, user, subtractSaturating(0, grace));
        if (!main.disableNotifications) {
            showEnrollmentNotification(grace);
        }
        return -1;
    }

    const auto days = wholeDaysBetween(*enrolled, now);
    mac.log.write(std::string(wording.daysSince) + std::to_string(days));
    const auto over = subtractSaturating(days, grace);
    if (over > 0) {
        return over;
    }
    wording.writeStatus(mac, user, over);
    const auto left = std::max<std::int64_t>(subtractSaturating(grace, days), 0);
    if (!main.disableNotifications) {
        showEnrollmentNotification(left);
    }
    mac.log.write(wording.quitting(left));
    return -1;
}

} // namespace veltrane::engine
