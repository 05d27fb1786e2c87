#include "e2e/HostileRuns.hpp"
#include "testkit/MacUnderTest.hpp"
#include "testkit/StandInAnswers.hpp"
#include "testkit/StandInCalls.hpp"
#include "testkit/UserProcesses.hpp"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <regex>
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

// Root's copy of the LaunchAgent, which launchctl is handed: new each run.
const std::regex copyOfTheLaunchAgent(
    "/private/tmp/veltrane-clear-nudge-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"
    "/com\\.github\\.macadmins\\.Nudge\\.plist");

StandInCall launchctlCall(uid_t uid) {
    return {0,
            "/bin/launchctl",
            {"asuser", std::to_string(uid), "/bin/launchctl", "unload", "-w", "COPY"}};
}

// The calls recorded, root's copy of the LaunchAgent named COPY.
std::vector<StandInCall> callsNamingTheCopy(const MacUnderTest& mac) {
    auto calls = standInCalls(mac);
    for (auto& call : calls) {
        for (auto& argument : call.arguments) {
            if (std::regex_match(argument, copyOfTheLaunchAgent)) {
                argument = "COPY";
            }
        }
    }
    return calls;
}

// What the stand-in launchctl was handed, as the act below records it for each call.
struct Handed {
    std::string path;   // its last argument
    std::string file;   // what lies there: kind, owner and mode, the link itself for a link
    std::string folder; // the owner and mode of the folder it lies in
    std::string text;   // what reading it gives, line feeds dropped
};

const std::string launchctlAnswers = "/private/var/db/stand-ins/launchctl";

// Records what launchctl is handed, then answers: after act.sleep seconds, with act.status.
void recordWhatLaunchctlIsHanded(const MacUnderTest& mac) {
    writeStandInAct(mac.root(), "launchctl", R"act(#!/bin/bash
root=$1
here=$root/private/var/db/stand-ins/launchctl
path=${!#}
file=$root$path
printf '%s|%s|%s|%s\n' "$path" "$("$root/usr/bin/stat" -c '%F %u %a' -- "$file")" \
  "$("$root/usr/bin/stat" -c '%u %a' -- "${file%/*}")" "$("$root/usr/bin/tr" -d '\n' < "$file")" \
  >> "$here/handed"
[ -f "$here/act.sleep" ] && "$root/bin/sleep" "$(< "$here/act.sleep")"
[ -f "$here/act.status" ] && exit "$(< "$here/act.status")"
exit 0
)act");
}

std::vector<Handed> handedToLaunchctl(const MacUnderTest& mac) {
    std::vector<Handed> handed;
    for (const auto& line : splitLines(mac.file(launchctlAnswers + "/handed").value_or(""))) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (auto bar = line.find('|'); fields.size() < 3 && bar != std::string::npos;
             bar = line.find('|', start)) {
            fields.push_back(line.substr(start, bar - start));
            start = bar + 1;
        }
        fields.push_back(line.substr(start));
        fields.resize(4);
        handed.push_back({fields[0], fields[1], fields[2], fields[3]});
    }
    return handed;
}

const std::string launchAgentText = "<plist><dict><key>Label</key><string>com.github.macadmins."
                                    "Nudge</string></dict></plist>";

// A file that only root can read or change, in a folder made for it that only root can enter,
// with the text the guarded read took.
void expectRootsCopy(const Handed& handed) {
    EXPECT_TRUE(std::regex_match(handed.path, copyOfTheLaunchAgent)) << handed.path;
    EXPECT_EQ(handed.file, "regular file 0 600");
    EXPECT_EQ(handed.folder, "0 700");
    EXPECT_EQ(handed.text, launchAgentText);
}

// The folders of root's copies left in /private/tmp.
std::vector<std::string> copiesLeft(const MacUnderTest& mac) {
    return hostile::namesStartingWith(mac.onHost("/private/tmp"), "veltrane-clear-nudge-");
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
        EXPECT_EQ(callsNamingTheCopy(mac), c.calls);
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
        EXPECT_EQ(callsNamingTheCopy(mac), calls);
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

// Root's launchctl reads what it is handed, and alice can swap what lies in her folder at any
// moment: it is handed a copy that only root can reach, made for the run and gone once it ends,
// however launchctl ended. A LaunchAgent of root's in her folder is taken as hers is.
TEST_F(ClearNudge, HandsLaunchctlACopyOnlyRootCanReachAndRemovesItHoweverLaunchctlEnds) {
    const struct {
        const char* name;
        std::vector<std::string> macOptions;
        bool roots;
        int launchctlStatus;
        bool launchctlHangs;
        int exitStatus;
    } cases[] = {
        {"her LaunchAgent, unloaded", {}, false, 0, false, 0},
        {"root's LaunchAgent in her folder", {}, true, 0, false, 0},
        {"launchctl fails", {}, false, 5, false, 1},
        {"launchctl hangs and is stopped at its limit",
         {"--tool-time-limit", "1", "--time-limited-tool", "/bin/launchctl"},
         false,
         0,
         true,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MacUnderTest mac(c.macOptions);
        recordWhatLaunchctlIsHanded(mac);
        if (c.launchctlStatus != 0) {
            writeFile(mac.onHost(launchctlAnswers + "/act.status"),
                      std::to_string(c.launchctlStatus));
        }
        if (c.launchctlHangs) {
            writeFile(mac.onHost(launchctlAnswers + "/act.sleep"), "600");
        }
        writeFile(mac.onHost(launchAgent), launchAgentText);
        const auto owner = c.roots ? 0 : mac.userUid();
        ASSERT_EQ(::chown(mac.onHost(launchAgent).c_str(), owner, owner), 0);

        const auto result = mac.run({"--clear-nudge"}, RunAs::Root);
        EXPECT_EQ(result.exitStatus, c.exitStatus) << result.standardError;
        // A stand-in stopped at its 1 s may not have got as far as its record on a busy machine,
        // and the copy must be gone all the same.
        const auto handed = handedToLaunchctl(mac);
        if (c.launchctlHangs) {
            EXPECT_LE(handed.size(), 1U);
        } else {
            EXPECT_EQ(handed.size(), 1U);
        }
        for (const auto& each : handed) {
            expectRootsCopy(each);
        }
        EXPECT_EQ(copiesLeft(mac), std::vector<std::string>{});
        EXPECT_EQ(mac.file(launchAgent), launchAgentText) << "her file stays";
    }
}

// alice exchanges her LaunchAgent with a link to a system daemon's property list, over and over,
// while root clears Nudge for her again and again: a run whose guarded read finds the link
// refuses it and calls no launchctl, and every run that gets past the read hands launchctl root's
// copy of her file.
TEST_F(ClearNudge, ALinkSwappedInWhileItRunsNeverReachesLaunchctl) {
    MacUnderTest mac;
    recordWhatLaunchctlIsHanded(mac);
    const auto daemon = mac.onHost("/Library/LaunchDaemons/com.example.daemon.plist");
    writeFile(daemon, "<plist><dict><key>Label</key><string>com.example.daemon</string></dict>"
                      "</plist>");
    const auto agent = mac.onHost(launchAgent);
    const auto planted = agent.parent_path() / "planted.plist";
    writeFile(agent, launchAgentText);
    fs::create_symlink(daemon, planted);
    for (const auto& path : {agent, planted}) {
        ASSERT_EQ(::lchown(path.c_str(), mac.userUid(), mac.userUid()), 0);
    }

    constexpr int runs = 100;
    int unloaded = 0;
    {
        const NameExchanger exchanging(agent, planted, mac.userUid());
        for (int run = 0; run < runs; ++run) {
            const auto result = mac.run({"--clear-nudge"}, RunAs::Root);
            ASSERT_TRUE(result.exitStatus == 0 || result.exitStatus == 1) << result.standardError;
            unloaded += result.exitStatus == 0 ? 1 : 0;
        }
    }
    const auto handed = handedToLaunchctl(mac);
    EXPECT_EQ(handed.size(), static_cast<std::size_t>(unloaded));
    EXPECT_GT(unloaded, 0) << "no run got past the guarded read";
    for (const auto& each : handed) {
        expectRootsCopy(each);
    }
    EXPECT_EQ(copiesLeft(mac), std::vector<std::string>{});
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
