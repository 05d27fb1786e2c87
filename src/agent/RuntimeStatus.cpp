#include "agent/RuntimeStatus.hpp"

#include "plist/DateConversion.hpp"
#include "settings/RuntimeState.hpp"
#include "support/LocalDates.hpp"

namespace veltrane::agent {
namespace {

using settings::runtimeKey;

std::optional<std::string> nonEmptyText(const plist::Dictionary& state, std::string_view name) {
    auto text = plist::valueOf<std::string>(state, name);
    return text && !text->empty() ? text : std::nullopt;
}

std::optional<std::string> suppressionText(const platform::Platform& mac,
                                           const plist::Dictionary& state) {
    const auto until = plist::valueOf<plist::Date>(state, runtimeKey.scheduledRunsDisabledUntil);
    if (!until) {
        return std::nullopt;
    }
    // At the precision the scheduler's own suppression test uses, so both agree on "ahead".
    const auto moment = std::chrono::floor<std::chrono::milliseconds>(plist::momentOf(*until));
    if (moment <= std::chrono::floor<std::chrono::milliseconds>(mac.clock.now())) {
        return std::nullopt;
    }
    return longDateTextOrUtc(moment, mac.machine.timeZone(), mac.machine.languages().front());
}

} // namespace

RuntimeStatus readRuntimeStatus(const platform::Platform& mac) {
    const auto user = mac.users.processUser();
    const auto state = settings::RuntimeStateStore(mac).read(user ? user->name : std::string());
    return {
        .updateAvailable = plist::valueOf<bool>(state, runtimeKey.updateAvailable).value_or(false),
        .updateVersion = plist::valueOf<std::string>(state, runtimeKey.updateVersion),
        .daysRemaining = plist::valueOf<std::int64_t>(state, runtimeKey.daysRemaining),
        .softwareupdateError = plist::valueOf<std::int64_t>(state, runtimeKey.softwareupdateError),
        .softwareupdateCheckMatch =
            plist::valueOf<bool>(state, runtimeKey.softwareupdateCheckMatch),
        .currentMode = nonEmptyText(state, runtimeKey.currentMode),
        .majorReleaseName = nonEmptyText(state, runtimeKey.majorReleaseName),
        .scheduledRunsDisabledUntil = suppressionText(mac, state),
    };
}

} // namespace veltrane::agent
