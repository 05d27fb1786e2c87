#pragma once

#include "platform/Platform.hpp"

#include <algorithm>

namespace veltrane::testing {

// Runs children as the runner does, but none longer than `cap`: a test sees a tool's time limit
// pass without waiting for it.
class ShortTimeLimits final : public platform::ProcessRunner {
public:
    ShortTimeLimits(platform::ProcessRunner& runner, std::chrono::milliseconds cap)
        : runner_(runner), cap_(cap) {}

    Expected<platform::ProcessResult> run(const platform::ProcessRequest& request) override {
        auto capped = request;
        if (capped.timeLimit) {
            capped.timeLimit = std::min(*capped.timeLimit, cap_);
        }
        return runner_.run(capped);
    }
    Expected<Done> start(const platform::ProcessRequest& request) override {
        return runner_.start(request);
    }

    // From now on, children run for at most `cap`.
    void lower(std::chrono::milliseconds cap) { cap_ = cap; }

    // The Mac with this runner in place of its own.
    platform::Platform on(const platform::Platform& mac) {
        return {mac.paths, mac.users, mac.machine, *this, mac.http, mac.log, mac.clock};
    }

private:
    platform::ProcessRunner& runner_;
    std::chrono::milliseconds cap_;
};

} // namespace veltrane::testing
