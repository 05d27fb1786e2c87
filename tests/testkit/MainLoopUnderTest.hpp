#pragma once

#include "agent/DetachedThreads.hpp"
#include "agent/OffMainThread.hpp"
#include "testkit/WaitUntil.hpp"

#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

namespace veltrane::testing {

// The main loop and the background of work taken off the main thread, as a test drives them:
// jobs run on threads of their own, as in the agent; what they post back runs on the test's
// thread, in settle(). Settles when it goes, so that no job outlives what it uses.
class MainLoopUnderTest final : public agent::AgentLoop {
public:
    MainLoopUnderTest() = default;
    MainLoopUnderTest(const MainLoopUnderTest&) = delete;
    MainLoopUnderTest& operator=(const MainLoopUnderTest&) = delete;
    ~MainLoopUnderTest() override { EXPECT_TRUE(settle()) << "a job still ran"; }

    void post(std::function<void()> work) override {
        const std::lock_guard lock(mutex_);
        posted_.push_back(std::move(work));
        arrived_.notify_all();
    }
    std::unique_ptr<agent::Timer> startTimer(std::chrono::milliseconds, bool,
                                             std::function<void()>) override {
        ADD_FAILURE() << "no timers on this loop";
        return nullptr;
    }

    // Runs what the jobs post back until no job runs and nothing is left; false when jobs still
    // ran after the tests' patience.
    bool settle() {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        for (;;) {
            // A job posts before it counts as ended: once none runs, all it posted is here.
            const bool ended = !background_.busy();
            std::vector<std::function<void()>> work;
            {
                std::unique_lock lock(mutex_);
                if (posted_.empty() && !ended) {
                    arrived_.wait_for(lock, std::chrono::milliseconds(10));
                }
                work.swap(posted_);
            }
            for (auto& each : work) {
                each();
            }
            if (ended && work.empty()) {
                return true;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
        }
    }
    bool busy() const { return background_.busy(); }
    agent::OffMainThread offMainThread(platform::Log& log) { return {*this, background_, log}; }

private:
    agent::DetachedThreads background_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::function<void()>> posted_;
};

} // namespace veltrane::testing
