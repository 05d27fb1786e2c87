#pragma once

#include "settings_window/model/SettingsSave.hpp"
#include "testkit/InProcessMac.hpp"
#include "testkit/MainLoopUnderTest.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace veltrane::testing {

// The window and application around a save, recording what the save asks of them.
struct SaveRecorder {
    SaveRecorder() = default;
    SaveRecorder(const SaveRecorder&) = delete;
    SaveRecorder& operator=(const SaveRecorder&) = delete;

    struct Later {
        std::chrono::milliseconds delay;
        std::function<void()> work;
    };
    MainLoopUnderTest loop;
    MemoryLog log; // where the work taken off the main thread logs what it threw
    std::vector<Later> queued;
    int posts = 0;
    bool closed = false;
    bool terminated = false;
    std::vector<std::pair<std::string, std::string>> failures;
    std::ostringstream out;
    settings_window::SaveHandlers handlers{
        loop.offMainThread(log),
        [this](std::chrono::milliseconds delay, std::function<void()> work) {
            queued.push_back({delay, std::move(work)});
        },
        [this] { ++posts; },
        [this] { closed = true; },
        [this] { terminated = true; },
        [this](const std::string& title, const std::string& text) {
            failures.emplace_back(title, text);
        },
        out,
    };

    // Lets the save's work off the main thread end, and what it posts back run.
    void settle() { EXPECT_TRUE(loop.settle()); }

    // Runs the queued work, soonest first.
    void runQueued() {
        auto work = std::exchange(queued, {});
        std::ranges::stable_sort(work, {}, &Later::delay);
        for (auto& later : work) {
            later.work();
        }
    }
};

} // namespace veltrane::testing
