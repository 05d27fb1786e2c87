#include "agent/RuntimeStatus.hpp"

#include "platform/Platform.hpp"
#include "plist/DateConversion.hpp"
#include "settings/RuntimeState.hpp"
#include "support/LocalDates.hpp"

namespace veltrane::agent {
namespace {

using settings::runtimeKey;

std::optional<std::string> nonEmptyText(const plist::Dictionary& state,
                                        const settings::RuntimeKey<std::string>& key) {
    auto text = get(state, key);
    return text && !text->empty() ? text : std::nullopt;
}

std::optional<std::string> suppressionText(const platform::Platform& mac,
                                           const plist::Dictionary& state) {
    const auto until = get(state, runtimeKey.scheduledRunsDisabledUntil);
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
        .updateAvailable = get(state, runtimeKey.updateAvailable).value_or(false),
        .updateVersion = get(state, runtimeKey.updateVersion),
        .daysRemaining = get(state, runtimeKey.daysRemaining),
        .softwareupdateError = get(state, runtimeKey.softwareupdateError),
        .softwareupdateCheckMatch = get(state, runtimeKey.softwareupdateCheckMatch),
        .currentMode = nonEmptyText(state, runtimeKey.currentMode),
        .majorReleaseName = nonEmptyText(state, runtimeKey.majorReleaseName),
        .scheduledRunsDisabledUntil = suppressionText(mac, state),
    };
}

} // namespace veltrane::agent
