#include "testkit/MacUnderTest.hpp"
#include "testkit/StandInCalls.hpp"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrane::testing {
namespace {

namespace fs = std::filesystem;

const std::string launchAgent =
    "/Users/alice/Library/LaunchAgents/com.github.macadmins.Nudge.plist";
const std::string standIns = "/private/var/db/stand-ins";

// How a stand-in ends a call whose first argument is `key`.
void answerStatus(const MacUnderTest& mac, const std::string& tool, const std::string& key,
                  int status) {
    writeFile(mac.onHost(standIns + "/" + tool + "/" + key + ".status"), std::to_string(status));
}

const StandInCall killallCall{0, "/usr/bin/killall", {"-u", "alice", "Nudge"}};

StandInCall launchctlCall(uid_t uid) {
    return {0,
            "/bin/launchctl",
            {"asuser", std::to_string(uid), "/bin/launchctl", "unload", "-w", launchAgent}};
}

class ClearNudge : public ::testing::Test {
protected:
    void SetUp() override {
        if (!canRunAsRoot()) {
            GTEST_SKIP() << "--clear-nudge needs tests that run as root";
        }
    }
};

TEST_F(ClearNudge, StopsNudgeAndUnloadsItsLaunchAgentForTheConsoleUser) {
    MacUnderTest mac;
    const auto targeting =
        "ℹ️  CLI clearNudge: targeting user alice (uid " + std::to_string(mac.userUid()) + ")";
    const std::string notRunning = "ℹ️  CLI clearNudge: Nudge was not running for user alice";
    const struct {
        const char* name;
        int killallStatus;
        bool launchAgent;
        int launchctlStatus;
        int exitStatus;
        std::string standardOutput;
        std::string standardError;
        std::vector<std::string> logLines; // after the entry's line and the target's
        std::vector<StandInCall> calls;
    } cases[] = {
        {"neither running nor installed",
         1,
         false,
         0,
         0,
         "ℹ️  Nudge was not running.\nℹ️  No Nudge LaunchAgent found – nothing to "
         "unload.\n"
         "✅ Clear Nudge complete.\n",
         "",
         {notRunning, "ℹ️  CLI clearNudge: no LaunchAgent found at " + launchAgent},
         {killallCall}},
        {"running and installed",
         0,
         true,
         0,
         0,
         "✅ Nudge process killed.\n✅ Nudge LaunchAgent unloaded.\n✅ Clear Nudge complete.\n",
         "",
         {"✅ CLI clearNudge: killed Nudge process for user alice",
          "✅ CLI clearNudge: unloaded LaunchAgent at " + launchAgent},
         {killallCall, launchctlCall(mac.userUid())}},
        {"installed, but launchctl fails to unload it",
         1,
         true,
         5,
         1,
         "ℹ️  Nudge was not running.\n",
         "❌ CLI clearNudge: launchctl could not unload the LaunchAgent at " + launchAgent +
             " (status 5)\n",
         {notRunning, "❌ CLI clearNudge: launchctl could not unload the LaunchAgent at " +
                          launchAgent + " (status 5)"},
         {killallCall, launchctlCall(mac.userUid())}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerStatus(mac, "killall", "default", c.killallStatus);
        answerStatus(mac, "launchctl", "asuser", c.launchctlStatus);
        if (c.launchAgent) {
            writeFile(mac.onHost(launchAgent), "<plist/>");
        } else {
            fs::remove(mac.onHost(launchAgent));
        }
        forgetStandInCalls(mac);

        const auto result = mac.run({"--clear-nudge"}, RunAs::Root);
        EXPECT_EQ(result.exitStatus, c.exitStatus);
        EXPECT_EQ(result.standardOutput, c.standardOutput);
        EXPECT_EQ(result.standardError, c.standardError);
        auto logLines = std::vector<std::string>{"🖥️  CLI: --clear-nudge", targeting};
        logLines.insert(logLines.end(), c.logLines.begin(), c.logLines.end());
        EXPECT_EQ(result.logLines, logLines);
        EXPECT_EQ(standInCalls(mac), c.calls);
        EXPECT_EQ(fs::exists(mac.onHost(launchAgent)), c.launchAgent) << "the file stays";
    }
}

// A killall that cannot start, or that hangs and is stopped at its limit (the Mac's cap makes it
// 1 s, for killall alone), fails the command; the LaunchAgent is still unloaded.
TEST_F(ClearNudge, AKillallThatCannotStartOrHangsFailsTheCommand) {
    struct Case {
        std::string name;
        std::vector<std::string> macOptions;
        std::function<void(const MacUnderTest&)> breakKillall;
        std::string failure;
        bool killallCalled;
    };
    const std::vector<Case> cases{
        {"cannot start",
         {},
         [](const MacUnderTest& mac) { fs::remove(mac.onHost("/usr/bin/killall")); },
         "❌ CLI clearNudge: cannot start /usr/bin/killall: No such file or directory",
         false},
        {"hangs",
         {"--tool-time-limit", "1", "--time-limited-tool", "/usr/bin/killall"},
         [](const MacUnderTest& mac) {
             writeFile(mac.onHost(standIns + "/killall/-u.sleep"), "600");
         },
         "❌ CLI clearNudge: /usr/bin/killall did not end within 1 s and was stopped",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MacUnderTest mac(c.macOptions);
        c.breakKillall(mac);
        writeFile(mac.onHost(launchAgent), "<plist/>");
        const auto result = mac.run({"--clear-nudge"}, RunAs::Root);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.standardOutput, "✅ Nudge LaunchAgent unloaded.\n");
        EXPECT_EQ(result.standardError, c.failure + "\n");
        EXPECT_EQ(result.logLines.at(2), c.failure);
        auto calls = std::vector{launchctlCall(mac.userUid())};
        if (c.killallCalled) {
            calls.insert(calls.begin(), killallCall);
        }
        EXPECT_EQ(standInCalls(mac), calls);
    }
}

// What alice puts at her LaunchAgent's place is handed to root's launchctl only when it is her
// own regular file: a link to a system daemon's property list, a hard link to it, another user's
// file and a FIFO are refused unread, and nothing is unloaded.
TEST_F(ClearNudge, HandsLaunchctlNoFileAliceMayHaveRedirected) {
    const std::string daemon = "/Library/LaunchDaemons/com.example.daemon.plist";
    const struct {
        const char* name;
        std::function<void(const MacUnderTest&)> plant;
        std::string refusal;
    } cases[] = {
        {"a link to a system daemon's property list",
         [&](const MacUnderTest& mac) {
             fs::create_symlink(mac.onHost(daemon), mac.onHost(launchAgent));
         },
         "cannot open " + launchAgent + ": a link is in the way, which is not followed here"},
        {"a hard link to it",
         [&](const MacUnderTest& mac) {
             fs::create_hard_link(mac.onHost(daemon), mac.onHost(launchAgent));
         },
         "cannot read " + launchAgent + ": it has more than one link"},
        {"another user's file",
         [](const MacUnderTest& mac) {
             writeFile(mac.onHost(launchAgent), "<plist/>");
             ASSERT_EQ(::chown(mac.onHost(launchAgent).c_str(), 777, 777), 0);
         },
         "cannot read " + launchAgent + ": it belongs to another user"},
        {"a FIFO, which would hold the read",
         [](const MacUnderTest& mac) {
             ASSERT_EQ(::mkfifo(mac.onHost(launchAgent).c_str(), 0644), 0);
             ASSERT_EQ(::chown(mac.onHost(launchAgent).c_str(), mac.userUid(), mac.userUid()), 0);
         },
         "cannot read " + launchAgent + ": it is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MacUnderTest mac;
        writeFile(mac.onHost(daemon), "<plist><dict><key>Label</key><string>com.example.daemon"
                                      "</string></dict></plist>");
        c.plant(mac);
        const auto failure = "❌ CLI clearNudge: the LaunchAgent was not unloaded: " + c.refusal;
        const auto result = mac.run({"--clear-nudge"}, RunAs::Root);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.standardOutput, "ℹ️  Nudge was not running.\n");
        EXPECT_EQ(result.standardError, failure + "\n");
        EXPECT_EQ(result.logLines.back(), failure);
        EXPECT_EQ(standInCalls(mac), std::vector{killallCall}) << "launchctl is not called";
    }
}

// The setup assistant's account holds the console before anyone has logged in.
TEST_F(ClearNudge, NeedsAConsoleUser) {
    const std::string failure =
        "❌ CLI clearNudge: could not determine console user – is anyone logged in?";
    for (const std::string consoleUser : {"", "_mbsetupuser"}) {
        SCOPED_TRACE("console user '" + consoleUser + "'");
        MacUnderTest mac({"--console-user", consoleUser});
        std::ofstream(mac.onHost("/etc/passwd"), std::ios::app)
            << "_mbsetupuser:*:248:248:Setup User:/var/setup:/bin/bash\n";
        const auto result = mac.run({"--clear-nudge"}, RunAs::Root);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.standardOutput, "");
        EXPECT_EQ(result.standardError, failure + "\n");
        EXPECT_EQ(result.logLines,
                  (std::vector<std::string>{"🖥️  CLI: --clear-nudge", failure}));
        EXPECT_EQ(standInCalls(mac), std::vector<StandInCall>{});
    }
}

} // namespace
} // namespace veltrane::testing
