#include "cli/CheckForUpdates.hpp"
#include "settings/DefaultSettings.hpp"
#include "testkit/ChildProcesses.hpp"
#include "testkit/MacWithStandIns.hpp"
#include "testkit/SettingsFiles.hpp"
#include "testkit/UpdateInfoReplies.hpp"

#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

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
    testing::serviceNames(mac.http, "15.7", sys_days{year{2026} / 6 / 24});
    mac.delay("softwareupdate", "--list", seconds(600));
    const auto platform = mac.platform();
    // The command in a process of its own, which the limit ends. Not a death test: its pipe to
    // this process, were a tool left holding it, would keep the test waiting for the tool.
    const pid_t command = ::fork();
    if (command == 0) {
        std::ostringstream out;
        std::ostringstream err;
        // Long enough for the check to reach softwareupdate on a loaded machine, where the
        // tools before it take seconds.
        ::_exit(checkForUpdates({platform, out, err}, seconds(30)) == 0 ? 0 : 1);
    }
    ASSERT_GT(command, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(command, &status, 0), command);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    const auto calls = mac.calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().tool, "/usr/sbin/softwareupdate");
    EXPECT_TRUE(testing::processesNamingEnded(mac.root().string()));
}

} // namespace
} // namespace veltrane::cli
