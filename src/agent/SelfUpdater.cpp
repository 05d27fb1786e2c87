#include "agent/SelfUpdater.hpp"

namespace veltrane::agent {

void SelfUpdater::checkThen(std::function<void(const engine::SelfUpdateResult&)> then) {
    // The job outlives this updater when it is destroyed meanwhile; the loop outlives both.
    const auto ifAlive = [alive = std::weak_ptr<int>(lifetime_),
                          then = std::move(then)](const engine::SelfUpdateResult& result) {
        if (alive.lock()) {
            then(result);
        }
    };
    offMainThread_.run([check = check_] { return check(); }, ifAlive,
                       [ifAlive](const Error& error) {
                           engine::SelfUpdateResult failed;
                           failed.failure = error.message;
                           ifAlive(failed);
                       });
}

void SelfUpdater::checkForNewAppVersion() {
    windows_.showSelfUpdateProgress();
    checkThen([this](const engine::SelfUpdateResult& result) {
        windows_.showSelfUpdateResult(result, CheckStart::asked);
    });
}

void SelfUpdater::checkSilently(std::function<bool()> endCycle) {
    checkThen([this, endCycle = std::move(endCycle)](const engine::SelfUpdateResult& result) {
        if (endCycle() && result.outcome == engine::SelfUpdateResult::Outcome::updateAvailable) {
            windows_.showSelfUpdateResult(result, CheckStart::unasked);
        }
    });
}

} // namespace veltrane::agent
