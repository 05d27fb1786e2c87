#include "cli/CheckForUpdates.hpp"
#include "settings/DefaultSettings.hpp"
#include "testkit/ChildProcesses.hpp"
#include "testkit/MacWithStandIns.hpp"
#include "testkit/SettingsFiles.hpp"
#include "testkit/UpdateInfoReplies.hpp"

#include <gtest/gtest.h>
#include <iostream>
#include <sstream>

namespace veltrane::cli {
namespace {

using namespace std::chrono;

// A check that outlasts the command line's limit ends the process, and the tool it waits for
// ends with it: a hung softwareupdate, whose own limit is minutes away, is left behind by no run.
TEST(CheckForUpdatesTimeLimit, EndsTheProcessWithTheToolsTheCheckWaitsFor) {
    testing::MacWithStandIns mac(testing::RunAs::User, {"--system-version", "15.6"});
    auto settings = settings::defaultSettings(plist::Date{0});
    settings.Main_Settings.front().enableEnrollmentGracePeriod = false;
    testing::writeSettings(
        mac.onHost("/Users/alice/Library/Preferences/com.dorvik.veltrane.settings.plist"),
        settings);
    // Three days past the deadline: the check verifies the update with softwareupdate --list.
    mac.http.answer(
        "https://",
        testing::reply(200, testing::updateInfoReply(
                                "15.7", testing::releaseDateText(sys_days{year{2026} / 6 / 24}))));
    mac.delay("softwareupdate", "--list", seconds(60));
    const auto platform = mac.platform();
    std::ostringstream out;
    EXPECT_EXIT(checkForUpdates({platform, out, std::cerr}, seconds(1)),
                ::testing::ExitedWithCode(2), "Update check timed out after 1 seconds");
    const auto calls = mac.calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().tool, "/usr/sbin/softwareupdate");
    EXPECT_TRUE(testing::processesNamingEnded(mac.root().string()));
}

} // namespace
} // namespace veltrane::cli
