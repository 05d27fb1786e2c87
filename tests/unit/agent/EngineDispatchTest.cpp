#include "agent/RunScheduler.hpp"
#include "testkit/ShortTimeLimits.hpp"
#include "testkit/UpToDateMac.hpp"
#include "testkit/UpdateInfoReplies.hpp"
#include "unit/agent/AgentFiles.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <sstream>

namespace veltrane::agent {
namespace {

using namespace std::chrono;
using Lines = std::vector<std::string>;

using testing::UpToDateMac;

// The menu's check on the up-to-date Mac. The background runs the job at once, and what it posts
// back; softwareupdate runs for 300 ms at most.
struct Dispatch : UpToDateMac {
    struct AtOnce final : BackgroundRunner, AgentLoop {
        void run(std::function<void()> job) override { job(); }
        bool busy() const override { return false; }
        void post(std::function<void()> work) override { work(); }
        std::unique_ptr<Timer> startTimer(std::chrono::milliseconds, bool,
                                          std::function<void()>) override {
            ADD_FAILURE() << "the scheduler starts no timers";
            return nullptr;
        }
    };

    void checkNow() {
        testing::agent_files::writeSettings(mac.onHost(testing::agent_files::settingsPlist),
                                            settings);
        scheduler.runNow();
    }
    bool logged(std::string_view line) const { return mac.logged(line); }

    testing::ShortTimeLimits limits{mac.platform().processes, milliseconds(300),
                                    "/usr/sbin/softwareupdate"};
    platform::Platform platform = limits.on(mac.platform());
    std::ostringstream output;
    Lines calls;
    AtOnce atOnce;
    RunScheduler scheduler{platform,
                           {[this](std::function<void()> then) {
                                calls.emplace_back("startSpinner");
                                then();
                            },
                            [this] { calls.emplace_back("stopSpinner"); },
                            OffMainThread{atOnce, atOnce, mac.log}},
                           output};
};

TEST(EngineDispatch, TheAgentsCheckSpeaksItsOwnWordsAndStopsTheSpinner) {
    Dispatch dispatch;
    dispatch.settings.Major_Settings.front().enableMajorMode = true;
    dispatch.settings.Major_Settings.front().majorVersionToEnforce = 15;
    dispatch.checkNow();
    EXPECT_TRUE(
        dispatch.logged("ℹ️  Device major (15) >= target (15) – skipping major engine, "
                        "running minor engine"));
    EXPECT_TRUE(dispatch.logged(UpToDateMac::upToDate));
    EXPECT_EQ(dispatch.calls, (Lines{"startSpinner", "stopSpinner"}));
    EXPECT_TRUE(dispatch.output.str().empty());
}

TEST(EngineDispatch, AFinishedRunLetsTheNextOneStart) {
    Dispatch dispatch;
    dispatch.checkNow();
    dispatch.checkNow();
    EXPECT_EQ(dispatch.calls,
              (Lines{"startSpinner", "stopSpinner", "startSpinner", "stopSpinner"}));
}

// A softwareupdate that hangs ends the run at its limit: the spinner stops, which gives the menu
// back, and the next check runs.
TEST(EngineDispatch, AHungSoftwareupdateEndsTheRunAtItsLimitAndTheNextOneRuns) {
    Dispatch dispatch;
    // Past the deadline: the run verifies the update with softwareupdate --list.
    dispatch.mac.http.answer(
        "https://",
        testing::reply(200, testing::updateInfoReply(
                                "15.2", testing::releaseDateText(sys_days{year{2026} / 6 / 1}))));
    dispatch.mac.delay("softwareupdate", "--list", seconds(30));
    const std::string limitLine = "⏱️  Time limit ended softwareupdate --list: "
                                  "/usr/sbin/softwareupdate did not end within 300 ms and was "
                                  "stopped";
    dispatch.checkNow();
    EXPECT_TRUE(dispatch.logged(limitLine));
    EXPECT_EQ(dispatch.calls, (Lines{"startSpinner", "stopSpinner"}));
    dispatch.mac.log.clear();
    dispatch.checkNow();
    EXPECT_TRUE(dispatch.logged(limitLine));
    EXPECT_EQ(dispatch.calls,
              (Lines{"startSpinner", "stopSpinner", "startSpinner", "stopSpinner"}));
}

} // namespace
} // namespace veltrane::agent
