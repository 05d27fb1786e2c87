#pragma once

#include "agent/AgentLoop.hpp"
#include "agent/SelfUpdater.hpp"
#include "platform/PlatformFwd.hpp"

#include <chrono>
#include <functional>
#include <memory>

namespace veltrane::agent {

// The silent update check of a launch whose Terms of Service are not agreed yet: it hands over
// once, when the check has ended or after the time-out, whichever comes first. Main thread only.
class FirstLaunchUpdateChecker {
public:
    FirstLaunchUpdateChecker(const platform::Platform& mac, AgentLoop& loop, SelfUpdater& updater,
                             std::chrono::milliseconds timeoutInterval = std::chrono::seconds(30))
        : mac_(mac), loop_(loop), updater_(updater), timeoutInterval_(timeoutInterval) {}

    // Keeps the callback, replacing one kept before, and starts the check and the time-out.
    void start(std::function<void()> onDismissed);

private:
    void timeoutFired();
    // Hands over, at most once; whether it did now.
    bool finish();

    const platform::Platform& mac_;
    AgentLoop& loop_;
    SelfUpdater& updater_;
    std::chrono::milliseconds timeoutInterval_;
    std::function<void()> onDismissed_;
    std::unique_ptr<Timer> timeoutTimer_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace veltrane::agent
