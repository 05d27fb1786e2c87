#pragma once

#include "settings_window/model/PresentedSettings.hpp"
#include "settings_window/model/ToolTabContext.hpp"
#include "testkit/MainLoopUnderTest.hpp"

#include <sstream>
#include <string>
#include <vector>

namespace veltrane::testing {

// The host's side of the tools for a test: the window's settings and what the tools asked of the
// agent, recorded, and the main loop their work comes back to (see settle()).
struct ToolHost {
    MainLoopUnderTest loop;
    std::optional<settings::AppSettings> controls; // what collecting the controls gives now
    settings_window::PresentedSettings presented;
    std::ostringstream out;
    std::vector<std::string> posted;
    int relaunches = 0;
    int quits = 0;
    int windowsClosed = 0;
    int updateChecks = 0;
    std::vector<bool> holds; // of the agent's scheduled work, in order

    // Lets the work the tools took off the main thread end, and what it posts back run.
    void settle() { EXPECT_TRUE(loop.settle()); }

    settings_window::ToolTabContext context(const platform::Platform& mac) {
        return {mac,
                out,
                [this] { return controls; },
                [this] { return presented; },
                [this](std::string_view name) { posted.emplace_back(name); },
                [this] { ++relaunches; },
                [this] { ++quits; },
                [this] { ++windowsClosed; },
                [this] { ++updateChecks; },
                [this](bool held) { holds.push_back(held); },
                loop.offMainThread(mac.log)};
    }
};

} // namespace veltrane::testing
