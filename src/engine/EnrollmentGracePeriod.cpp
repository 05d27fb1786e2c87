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
                           std::string_view user, const std::string& now) {
    const auto state = store.readIfPresent(user);
    if (!state) {
        writeEnrollmentDate(store, user, now);
        mac.log.write("🆕 Created plist with EnrollmentDate: " + now);
        return now;
    }
    if (auto stored = plist::valueOf<std::string>(*state, enrollmentDate)) {
        return *stored;
    }
    writeEnrollmentDate(store, user, now);
    mac.log.write("🆕 EnrollmentDate missing from existing plist — setting to today: " + now);
    return now;
}

} // namespace

std::int64_t
checkEnrollmentGracePeriod(const platform::Platform& mac, const settings::MainSettings& main,
                           Moment now, std::string_view user,
                           const ShowEnrollmentNotification& showEnrollmentNotification) {
    if (!main.enableEnrollmentGracePeriod) {
        return 1;
    }
    const auto grace = main.enrollmentGracePeriodDays;
    mac.log.write("Enrollment Grace Period enabled (" + std::to_string(grace) + " days)");
    const settings::RuntimeStateStore store(mac);
    if (const auto created = store.createPreferencesFolder(user); !created) {
        mac.log.write("❌ Failed to create Preferences directory: " + created.error().message);
    }

    const auto nowText = formatInternetDateTime(now, true);
    const auto enrolled = parseInternetDateTime(enrollmentText(mac, store, user, nowText), true);
    if (!enrolled) {
        mac.log.write(
            "⚠️ Failed to parse EnrollmentDate even after reset — defaulting to today");
        writeEnrollmentDate(store, user, nowText);
        store.writeUpdateStatus(user, false, "enrollment", subtractSaturating(0, grace));
        if (!main.disableNotifications) {
            showEnrollmentNotification(grace);
        }
        return -1;
    }

    const auto days = wholeDaysBetween(*enrolled, now);
    mac.log.write("Days since script enrollment: " + std::to_string(days));
    const auto over = subtractSaturating(days, grace);
    if (over > 0) {
        return over;
    }
    store.writeUpdateStatus(user, false, "enrollment", over);
    if (!main.disableNotifications) {
        showEnrollmentNotification(std::max<std::int64_t>(subtractSaturating(grace, days), 0));
    }
    mac.log.write("Mac within enrollment grace period; quitting.");
    return -1;
}

} // namespace veltrane::engine
