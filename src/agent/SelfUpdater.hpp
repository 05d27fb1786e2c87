#pragma once

#include "agent/AgentWindows.hpp"
#include "agent/OffMainThread.hpp"
#include "engine/SelfUpdateCheck.hpp"

#include <functional>
#include <memory>

namespace veltrane::agent {

// The application's own update check, run off the main thread; its result comes back to the main
// thread. Nothing is downloaded, installed or run by it.
class SelfUpdater {
public:
    using Check = std::function<engine::SelfUpdateResult()>;

    SelfUpdater(OffMainThread offMainThread, AgentWindows& windows, Check check)
        : offMainThread_(offMainThread), windows_(windows), check_(std::move(check)) {}

    // User-initiated (the Settings window's Help tab): the result window shows the check
    // running, then its result, whatever it is.
    void checkForNewAppVersion();
    // Silent: endCycle runs on the main thread once the check has ended (unless this updater is
    // gone by then) and tells whether the cycle was still open; only then does an update found
    // show its window.
    void checkSilently(std::function<bool()> endCycle);

private:
    // Runs the check in the background and hands its result to `then` on the main thread; a
    // check that throws hands on a failed result.
    void checkThen(std::function<void(const engine::SelfUpdateResult&)> then);

    OffMainThread offMainThread_;
    AgentWindows& windows_;
    Check check_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace veltrane::agent
