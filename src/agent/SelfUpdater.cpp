#include "agent/SelfUpdater.hpp"

namespace veltrane::agent {

void SelfUpdater::checkThen(std::function<void(const engine::SelfUpdateResult&)> then) {
    // The job outlives this updater when it is destroyed meanwhile; the loop outlives both.
    background_.run([&loop = loop_, alive = std::weak_ptr<int>(lifetime_), check = check_,
                     then = std::move(then)] {
        auto result = std::make_shared<engine::SelfUpdateResult>(check());
        loop.post([alive, then, result] {
            if (alive.lock()) {
                then(*result);
            }
        });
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
