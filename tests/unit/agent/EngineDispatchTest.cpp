#include "agent/RunScheduler.hpp"
#include "plist/DateConversion.hpp"
#include "settings/DefaultSettings.hpp"
#include "testkit/MacPathsInTests.hpp"
#include "testkit/MacWithStandIns.hpp"
#include "testkit/UpdateInfoReplies.hpp"
#include "unit/agent/AgentFiles.hpp"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

namespace veltrane::agent {
namespace {

using namespace std::chrono;
using Lines = std::vector<std::string>;

const std::string upToDate = "Mac already has the latest macOS version.";

// The menu's check on a Mac running 15.1, whose service names 15.1: the minor engine, when it
// runs, finds nothing to do. The background hook runs the job at once.
struct Dispatch {
    Dispatch() {
        mac.http.answer(
            "https://",
            testing::reply(200, testing::updateInfoReply("15.1", testing::releaseDateText(sys_days{
                                                                     year{2026} / 6 / 1}))));
        settings.Main_Settings.front().enableEnrollmentGracePeriod = false;
    }
    void checkNow() {
        testing::agent_files::writeSettings(mac.onHost(testing::agent_files::settingsPlist),
                                            settings);
        scheduler.runNow();
    }
    bool logged(std::string_view line) const { return mac.logged(line); }

    testing::MacWithStandIns mac{testing::RunAs::User, {"--system-version", "15.1"}};
    platform::Platform platform = mac.platform();
    std::ostringstream output;
    settings::AppSettings settings = settings::defaultSettings(plist::Date{0});
    Lines calls;
    RunScheduler scheduler{platform,
                           {[this](std::function<void()> then) {
                                calls.emplace_back("startSpinner");
                                then();
                            },
                            [this] { calls.emplace_back("stopSpinner"); },
                            [](std::function<void()> job) { job(); },
                            [](std::function<void()> work) { work(); }},
                           output};
};

TEST(EngineDispatch, TheMajorEngineRunsOnlyBelowTheTargetAndTheMinorOneUnlessItHandledTheRun) {
    const struct {
        const char* name;
        std::function<void(Dispatch&)> arrange;
        Lines lines;
        bool minorRuns;
    } cases[] = {
        {"Major Mode off",
         [](Dispatch&) {},
         {"ℹ️  Major mode disabled – skipping runOnce_Major"},
         true},
        {"on the target major",
         [](Dispatch& d) {
             d.settings.Major_Settings.front().enableMajorMode = true;
             d.settings.Major_Settings.front().majorVersionToEnforce = 15;
         },
         {"ℹ️  Device major (15) >= target (15) – skipping major engine, running minor "
          "engine"},
         true},
        {"a major engine that fails",
         [](Dispatch& d) {
             d.settings.Major_Settings.front().enableMajorMode = true;
             d.settings.Major_Settings.front().enforceMajorReleaseDate.reset();
         },
         {"🚀 Major mode enabled – running runOnce_Major",
          "⚠️  runOnce_Major encountered a fatal error – falling back to minor engine"},
         true},
        {"a major engine that enforces",
         [](Dispatch& d) {
             d.settings.Major_Settings.front().enableMajorMode = true;
             d.settings.Major_Settings.front().enforceMajorReleaseDate =
                 plist::dateAt(d.mac.clock.now() - days{7});
             testing::writeFile(d.mac.onHost(testing::mac_path::aliceRuntimePlist),
                                plist::writeXml(plist::Dictionary{{"majorReleaseName", "Tahoe"},
                                                                  {"updateVersion", "26"}}));
             std::filesystem::create_directories(
                 d.mac.onHost("/Applications/Install macOS Tahoe.app"));
         },
         {"🚀 Major mode enabled – running runOnce_Major",
          "✅ runOnce_Major enforced major upgrade – skipping minor engine"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Dispatch dispatch;
        c.arrange(dispatch);
        dispatch.checkNow();
        for (const auto& line : c.lines) {
            EXPECT_TRUE(dispatch.logged(line)) << line;
        }
        EXPECT_EQ(dispatch.logged(upToDate), c.minorRuns);
        EXPECT_EQ(dispatch.calls.front(), "startSpinner");
        EXPECT_EQ(dispatch.calls.back(), "stopSpinner");
    }
}

TEST(EngineDispatch, AFinishedRunLetsTheNextOneStart) {
    Dispatch dispatch;
    dispatch.checkNow();
    dispatch.checkNow();
    EXPECT_EQ(dispatch.calls,
              (Lines{"startSpinner", "stopSpinner", "startSpinner", "stopSpinner"}));
}

} // namespace
} // namespace veltrane::agent
