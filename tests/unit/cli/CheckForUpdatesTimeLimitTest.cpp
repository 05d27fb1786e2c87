#include "cli/CheckForUpdates.hpp"
#include "settings/DefaultSettings.hpp"
#include "testkit/ChildProcesses.hpp"
#include "testkit/MacWithStandIns.hpp"
#include "testkit/SettingsFiles.hpp"
#include "testkit/StandInAwaitingAnswer.hpp"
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

// The command line's check of alice's Mac, on 15.6, against a service that names 15.7 released
// on `released`.
struct CommandLineCheck {
    explicit CommandLineCheck(sys_days released) {
        auto settings = settings::defaultSettings(plist::Date{0});
        settings.Main_Settings.front().enableEnrollmentGracePeriod = false;
        testing::writeSettings(
            mac.onHost("/Users/alice/Library/Preferences/com.dorvik.veltrane.settings.plist"),
            settings);
        testing::serviceNames(mac.http, "15.7", released);
    }
    // Starts the command with the limit in a process of its own, which the limit ends; its process.
    // Not a death test: its pipe to this process, were a tool left holding it, would keep the test
    // waiting for the tool.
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
    platform::Platform platform = mac.platform();
};

// How a run of the command with the time limit given ended on a Mac whose softwareupdate --list
// hangs, and the tool its check called last.
struct LimitedRun {
    int status = -1; // the exit status; -1: it did not exit
    std::string lastTool;
    bool toolsEnded = false; // no tool of the Mac's runs after it
};

LimitedRun runWithin(seconds limit) {
    // Three days past the deadline: the check verifies the update with softwareupdate --list.
    CommandLineCheck check(sys_days{year{2026} / 6 / 24});
    check.mac.delay("softwareupdate", "--list", seconds(600));
    const pid_t command = check.start(limit);
    LimitedRun run;
    int status = 0;
    if (command > 0 && ::waitpid(command, &status, 0) == command && WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
    }
    const auto calls = check.mac.calls();
    run.lastTool = calls.empty() ? "" : calls.back().tool;
    run.toolsEnded = testing::processesNamingEnded(check.mac.root().string());
    return run;
}

// A check that outlasts the command line's limit ends the process, and the tool it waits for
// ends with it: a hung softwareupdate, whose own limit is minutes away, is left behind by no run.
// What the verdict rests on is a run whose limit ended while the check waited for softwareupdate;
// a limit that ends before the check gets there, as on a loaded machine the tools before it can
// take seconds, is tried again twice as long.
TEST(CheckForUpdatesTimeLimit, EndsTheProcessWithTheToolsTheCheckWaitsFor) {
    for (seconds limit{2};; limit *= 2) {
        SCOPED_TRACE(limit.count());
        const auto run = runWithin(limit);
        EXPECT_EQ(run.status, 2) << "softwareupdate hangs: every check outlasts its limit";
        EXPECT_TRUE(run.toolsEnded);
        if (run.lastTool == "/usr/sbin/softwareupdate" || run.status != 2 || !run.toolsEnded) {
            break;
        }
        ASSERT_LT(limit, testing::patience) << "the check never reached softwareupdate";
    }
}

// A check that has reached its reminder, three days before the deadline, with the notifier held
// as a dialog that waits for the person.
struct CheckAtItsReminder : CommandLineCheck {
    CheckAtItsReminder() : CommandLineCheck(sys_days{year{2026} / 6 / 30}) {}

    testing::StandInAwaitingAnswer notifier{mac.root(), "Veltrane Notifier"};
};

// However the command ends before the person answers, the dialog goes with it: at its limit, and
// when asked to end (SIGTERM, as launchd's bootout sends it), after which it ends by that signal.
// The limit's verdict rests on a run whose limit ended while the reminder waited; one that ended
// before the check got there, as a loaded machine may make it, is tried again twice as long.
TEST(CheckForUpdatesTimeLimit, TheReminderWaitingForThePersonEndsWithTheCommand) {
    for (seconds limit{2};; limit *= 2) {
        SCOPED_TRACE(limit.count());
        CheckAtItsReminder check;
        const auto command = check.start(limit);
        ASSERT_GT(command, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(command, &status, 0), command);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2);
        EXPECT_TRUE(testing::waitUntil([&] { return check.notifier.waiting().empty(); }))
            << "the reminder outlived the command";
        if (!check.notifier.calls().empty()) {
            break;
        }
        ASSERT_LT(limit, testing::patience) << "the check never reached its reminder";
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
        EXPECT_TRUE(testing::waitUntil([&] { return check.notifier.waiting().empty(); }))
            << "the reminder outlived the command";
    }
}

} // namespace
} // namespace veltrane::cli
