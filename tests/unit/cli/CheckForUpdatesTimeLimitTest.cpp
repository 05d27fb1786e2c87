#include "cli/CheckForUpdates.hpp"
#include "settings/DefaultSettings.hpp"
#include "testkit/ChildProcesses.hpp"
#include "testkit/HeldStandIn.hpp"
#include "testkit/MacWithStandIns.hpp"
#include "testkit/SettingsFiles.hpp"
#include "testkit/UpdateInfoReplies.hpp"
#include "testkit/WaitUntil.hpp"

#include <csignal>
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

// A check that has reached its reminder, three days before the deadline, with the notifier held
// as a dialog that waits for the person: the command in a process of its own.
struct CheckAtItsReminder {
    CheckAtItsReminder() {
        auto settings = settings::defaultSettings(plist::Date{0});
        settings.Main_Settings.front().enableEnrollmentGracePeriod = false;
        testing::writeSettings(
            mac.onHost("/Users/alice/Library/Preferences/com.dorvik.veltrane.settings.plist"),
            settings);
        testing::serviceNames(mac.http, "15.7", sys_days{year{2026} / 6 / 30});
    }
    // Starts the command with the limit; its process.
    pid_t start(seconds limit) {
        const pid_t command = ::fork();
        if (command == 0) {
            std::ostringstream out;
            std::ostringstream err;
            ::_exit(checkForUpdates({platform, out, err}, limit) == 0 ? 0 : 1);
        }
        return command;
    }

    testing::MacWithStandIns mac{testing::RunAs::User, {"--system-version", "15.6"}};
    testing::HeldStandIn notifier{mac.root(), "Veltrane Notifier"};
    platform::Platform platform = mac.platform();
};

// However the command ends before the person answers, the dialog goes with it: at its limit, and
// when asked to end (SIGTERM, as launchd's bootout sends it), after which it ends by that signal.
TEST(CheckForUpdatesTimeLimit, TheReminderWaitingForThePersonEndsWithTheCommand) {
    {
        CheckAtItsReminder check;
        // Long enough for the check to reach the reminder on a loaded machine.
        const auto command = check.start(seconds(30));
        ASSERT_GT(command, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(command, &status, 0), command);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2);
        ASSERT_EQ(check.notifier.calls().size(), 1U) << "the check reached its reminder";
        EXPECT_TRUE(testing::waitUntil([&] { return check.notifier.waiting().empty(); }, 10s))
            << "the reminder outlived the command";
    }
    {
        CheckAtItsReminder check;
        const auto command = check.start(seconds(3600));
        ASSERT_GT(command, 0);
        ASSERT_EQ(check.notifier.calls(1).size(), 1U);
        ::kill(command, SIGTERM);
        int status = 0;
        ASSERT_EQ(::waitpid(command, &status, 0), command);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGTERM);
        EXPECT_TRUE(testing::waitUntil([&] { return check.notifier.waiting().empty(); }, 10s))
            << "the reminder outlived the command";
    }
}

} // namespace
} // namespace veltrane::cli
