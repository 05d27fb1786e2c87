#include "agent/RunScheduler.hpp"
#include "testkit/UpToDateMac.hpp"
#include "unit/agent/AgentFiles.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <sstream>

namespace veltrane::agent {
namespace {

using Lines = std::vector<std::string>;

using testing::UpToDateMac;

// The menu's check on the up-to-date Mac. The background runs the job at once, and what it posts
// back.
struct Dispatch : UpToDateMac {
    // `busy()` can always answer false, because `run` finishes the job before returning.
    struct AtOnce final : BackgroundRunner, AgentLoop {
        void run(std::function<void()> job) override { job(); }
        bool busy() const override { return false; }
        void post(std::function<void()> work) override { work(); }
        std::unique_ptr<Timer> startTimer(std::chrono::milliseconds, bool,
                                          std::function<void()>) override {
            // The scheduler must never ask for a timer; if it does, the test fails and gets a null
            // timer back.
            ADD_FAILURE() << "the scheduler starts no timers";
            return nullptr;
        }
    };

    // The settings file is rewritten before every check, so each run reads the fixture's current
    // `settings`.
    void checkNow() {
        testing::agent_files::writeSettings(mac.onHost(testing::agent_files::settingsPlist),
                                            settings);
        scheduler.runNow();
    }
    bool logged(std::string_view line) const { return mac.logged(line); }

    platform::Platform platform = mac.platform();
    std::ostringstream output;
    Lines calls;
    AtOnce atOnce;
    // Declared last, so that `platform`, `calls` and `atOnce` are built before the scheduler that
    // refers to them.
    RunScheduler scheduler{platform,
                           {[this](std::function<void()> then) {
                                calls.emplace_back("startSpinner");
                                // The run goes on only when the start hook calls `then`.
                                then();
                            },
                            [this] { calls.emplace_back("stopSpinner"); },
                            OffMainThread{atOnce, atOnce, mac.log}},
                           output};
};

TEST(EngineDispatch, TheAgentsCheckSpeaksItsOwnWordsAndStopsTheSpinner) {
    Dispatch dispatch;
    // A major target equal to the device's major version (15 and 15) makes the engine skip the
    // major step and run the minor one.
    dispatch.settings.Major_Settings.front().enableMajorMode = true;
    dispatch.settings.Major_Settings.front().majorVersionToEnforce = 15;
    dispatch.checkNow();
    EXPECT_TRUE(
        dispatch.logged("ℹ️  Device major (15) >= target (15) – skipping major engine, "
                        "running minor engine"));
    EXPECT_TRUE(dispatch.logged(UpToDateMac::upToDate));
    EXPECT_EQ(dispatch.calls, (Lines{"startSpinner", "stopSpinner"}));
    // The engine's words go to the log only; nothing reaches the output stream.
    EXPECT_TRUE(dispatch.output.str().empty());
}

TEST(EngineDispatch, AFinishedRunLetsTheNextOneStart) {
    Dispatch dispatch;
    dispatch.checkNow();
    // A second start and stop pair shows the first run released the scheduler.
    dispatch.checkNow();
    EXPECT_EQ(dispatch.calls,
              (Lines{"startSpinner", "stopSpinner", "startSpinner", "stopSpinner"}));
}

} // namespace
} // namespace veltrane::agent
