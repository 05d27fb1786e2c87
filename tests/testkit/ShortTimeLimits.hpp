#pragma once

#include "platform/Platform.hpp"

#include <algorithm>
#include <optional>
#include <string>

namespace veltrane::testing {

// Runs children as the runner does, but none longer than `cap`: a test sees a tool's time limit
// pass without waiting for it. With `only`, the cap holds for that executable alone (a Mac
// path), so that the other tools keep their limits on a busy machine.
class ShortTimeLimits final : public platform::ProcessRunner {
public:
    ShortTimeLimits(platform::ProcessRunner& runner, std::chrono::milliseconds cap,
                    std::optional<std::string> only = std::nullopt)
        : runner_(runner), cap_(cap), only_(std::move(only)) {}

    Expected<platform::ProcessResult> run(const platform::ProcessRequest& request) override {
        return runner_.run(capped(request));
    }
    Expected<Done> start(const platform::ProcessRequest& request) override {
        return runner_.start(capped(request));
    }
    void stopChildren() override { runner_.stopChildren(); }
    void tieStartedChildrenToThisProcess() override { runner_.tieStartedChildrenToThisProcess(); }

    // From now on, children run for at most `cap`.
    void lower(std::chrono::milliseconds cap) { cap_ = cap; }

    // The Mac with this runner in place of its own.
    platform::Platform on(const platform::Platform& mac) {
        return {mac.paths, mac.users, mac.machine, *this, mac.http, mac.log, mac.clock};
    }

private:
    platform::ProcessRequest capped(const platform::ProcessRequest& request) const {
        auto capped = request;
        if (capped.timeLimit && (!only_ || *only_ == capped.executable)) {
            capped.timeLimit = std::min(*capped.timeLimit, cap_);
        }
        return capped;
    }

    platform::ProcessRunner& runner_;
    std::chrono::milliseconds cap_;
    std::optional<std::string> only_;
};

} // namespace veltrane::testing
