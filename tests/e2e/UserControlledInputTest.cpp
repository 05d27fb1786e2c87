// What a logged-in user controls (the runtime plist, its folder, its lock) never crashes, stalls,
// widens or misleads the program, which runs as root on every Mac of a fleet.
#include "e2e/HostileRuns.hpp"
#include "testkit/ServiceUnderTest.hpp"
#include "testkit/UserProcesses.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace veltrane::testing {
namespace {

namespace fs = std::filesystem;
using namespace hostile;
using plist::Dictionary;

// alice's grace period of three days, her own file; the engines run for the process's user.
void deployGracePeriod(const MacUnderTest& mac) {
    deploy(mac, [](settings::AppSettings& settings) {
        settings.Main_Settings.front().enableEnrollmentGracePeriod = true;
        settings.Main_Settings.front().enrollmentGracePeriodDays = 3;
    });
}

// ICU fails (SIGFPE) on a fraction of some 40 digits, and a date ahead of the clock would hold the
// Mac for as long as it lies ahead: none of these is a date. The command line's gate lets the
// check through, the engines' gate starts the period anew now.
TEST(UserControlledInput, AnEnrollmentDateThatIsNoDateReachesNoParserAndHoldsNoMac) {
    MacUnderTest mac;
    deployGracePeriod(mac);
    const std::string cases[] = {
        "2026-07-02T08:15:00." + std::string(40, '1') + "Z",
        "2026-07-02T08:15:00.123Z" + std::string(60, ' '),
        "2029-07-02T08:15:00.123Z",
    };
    for (const auto& enrolled : cases) {
        SCOPED_TRACE(enrolled);
        putState(mac, alicePlist, Dictionary{{"EnrollmentDate", enrolled}, {"LastRun", "x"}});
        const auto run = mac.run({"--check-for-updates"});
        EXPECT_EQ(run.exitStatus, 0) << run.standardError;
        EXPECT_TRUE(
            has(run.logLines, "⚠️  CLI checkForUpdates: could not parse EnrollmentDate '" +
                                  enrolled + "' – skipping grace period gate"));
        EXPECT_TRUE(
            has(run.logLines,
                "⚠️ Failed to parse EnrollmentDate even after reset — defaulting to today"));
        const auto state = stateAt(mac, alicePlist);
        ASSERT_TRUE(state);
        EXPECT_NE(state->at("EnrollmentDate"), plist::Value(enrolled));
        EXPECT_EQ(state->at("updateVersion"), plist::Value("enrollment"));
        EXPECT_EQ(state->at("daysRemaining"), plist::Value(-3));
    }
}

// What alice may put in her state's place is planted here by root: a link to root's file; a hard
// link to it, which macOS, lacking Linux's protected_hardlinks, lets her make; another user's file.
// Each is refused and told as it was found.
TEST(UserControlledInput, RootReadsAndReplacesOnlyAlicesOwnSingleLinkedState) {
    if (!canRunAsRoot()) {
        GTEST_SKIP() << "root's runs for alice need tests that run as root";
    }
    MacUnderTest mac;
    deployGracePeriod(mac);
    const std::string secret = "/private/var/db/secret.plist";
    const auto secretText = plist::writeXml(
        Dictionary{{"skipmacOSVersion", "root's secret"}, {"scheduledRunsDisabledUntil", "x"}});
    const struct {
        const char* name;
        std::function<void()> plant;
        std::string refusal;
        std::string step; // what the refusal stopped
    } plants[] = {
        {"a link to a file of root's",
         [&] { fs::create_symlink(mac.onHost(secret), mac.onHost(alicePlist)); },
         "a link is in the way, which is not followed here", "cannot open"},
        {"a hard link to a file of root's",
         [&] { fs::create_hard_link(mac.onHost(secret), mac.onHost(alicePlist)); },
         "it has more than one link", "cannot read"},
        {"a file of another user's",
         [&] {
             writeFile(mac.onHost(alicePlist), secretText);
             ASSERT_EQ(::chown(mac.onHost(alicePlist).c_str(), 777, 777), 0);
         },
         "it belongs to another user", "cannot read"},
    };
    const struct {
        std::vector<std::string> arguments;
        int exitStatus;
        // refusal: the guard's reason; told: the same with what it stopped, and where
        std::function<std::string(const std::string& refusal, const std::string& told)> line;
    } commands[] = {
        {{"--skip-macosversion", "14.1"},
         1,
         [](const std::string&, const std::string& told) {
             return "❌ Failed to write runtime plist at " + alicePlist + ": " + told + ".";
         }},
        {{"--resume-updates"},
         1,
         [](const std::string& refusal, const std::string&) {
             return "❌ Failed to read runtime plist at " + alicePlist + ": " + refusal + ".";
         }},
        {{"--check-for-updates"},
         0,
         [](const std::string& refusal, const std::string&) {
             return "❌ Failed to write EnrollmentDate to " + alicePlist + ": " + refusal;
         }},
    };
    for (const auto& plant : plants) {
        for (const auto& command : commands) {
            SCOPED_TRACE(std::string(plant.name) + ": " + command.arguments.front());
            writeFile(mac.onHost(secret), secretText);
            ::chmod(mac.onHost(secret).c_str(), 0600);
            fs::remove(mac.onHost(alicePlist));
            plant.plant();
            const auto run = mac.run(command.arguments, RunAs::Root);
            EXPECT_EQ(run.exitStatus, command.exitStatus);
            const auto told = plant.step + " " + alicePlist + ": " + plant.refusal;
            EXPECT_TRUE(has(run.logLines, command.line(plant.refusal, told))) << run.logText;
            EXPECT_EQ(readText(mac.onHost(secret)), secretText) << "nothing is written through";
            EXPECT_EQ(readText(mac.onHost(alicePlist)), secretText) << "nothing is replaced";
            EXPECT_TRUE(namesStartingWith(mac.onHost("/Users/alice/Library/Preferences"),
                                          "com.dorvik.veltrane-runtime.plist.unreadable")
                            .empty());
        }
    }
}

// A sparse file costs the user nothing and would cost root its size in memory: such a file is
// refused like one that does not decode, before it is read.
TEST(UserControlledInput, AFileOverItsSizeIsRefusedUnread) {
    MacUnderTest mac;
    const auto sparse = [&](const std::string& path) {
        fs::remove(mac.onHost(path));
        writeFile(mac.onHost(path), "<?xml");
        fs::resize_file(mac.onHost(path), std::uintmax_t{4} << 30);
    };
    sparse(systemSettings);
    const auto refused = mac.run({"--check-for-updates"});
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_TRUE(has(refused.logLines,
                    "❌ Decode error at " + systemSettings + ": it is larger than 8388608 bytes"));

    deployGracePeriod(mac);
    sparse(alicePlist);
    const auto run = mac.run({"--check-for-updates"});
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    const auto aside = namesStartingWith(mac.onHost("/Users/alice/Library/Preferences"),
                                         "com.dorvik.veltrane-runtime.plist.unreadable-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(fs::file_size(mac.onHost("/Users/alice/Library/Preferences/" + aside.front())),
              std::uintmax_t{4} << 30);
    EXPECT_TRUE(stateAt(mac, alicePlist)->contains("EnrollmentDate"));
}

// Every writer keeps the old bytes for the administrator and says where they went; the state
// starts anew beside them.
TEST(UserControlledInput, AStateThatDoesNotDecodeIsMovedAsideNeverSilentlyReplaced) {
    MacUnderTest mac;
    deployGracePeriod(mac);
    const std::string cases[] = {"not a property list", "<plist><array/></plist>", ""};
    const auto preferences = mac.onHost("/Users/alice/Library/Preferences");
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        for (const auto& name : namesStartingWith(preferences, "com.dorvik")) {
            fs::remove(preferences / name);
        }
        writeFile(mac.onHost(alicePlist), text);
        const auto run = mac.run({"--check-for-updates"});
        EXPECT_EQ(run.exitStatus, 0) << run.standardError;
        const auto aside =
            namesStartingWith(preferences, "com.dorvik.veltrane-runtime.plist.unreadable-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readText(preferences / aside.front()), text);
        EXPECT_TRUE(has(run.logLines, "⚠️  Moved the unreadable runtime plist " + alicePlist +
                                          " aside to /Users/alice/Library/Preferences/" +
                                          aside.front() + "; the state starts empty"));
        EXPECT_TRUE(stateAt(mac, alicePlist)->contains("EnrollmentDate"));
    }
}

// The lock file lies in alice's folder, and her process can hold it for ever.
TEST(UserControlledInput, ALockHeldForEverStopsACommandAfterTenSeconds) {
    MacUnderTest mac;
    putState(mac, alicePlist, Dictionary{{"scheduledRunsDisabledUntil", "soon"}});
    const LockHolder holder(mac.onHost(alicePlist + ".lock"));
    const auto run = mac.run({"--resume-updates"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.standardError, "❌ Failed to write runtime plist at " + alicePlist +
                                     ". It is locked by another process.\n");
    EXPECT_EQ(stateAt(mac, alicePlist), (Dictionary{{"scheduledRunsDisabledUntil", "soon"}}));
}

TEST(UserControlledInput, ALockHeldForEverLetsRootsCheckGoOnWithoutTheEnrollmentDate) {
    if (!canRunAsRoot()) {
        GTEST_SKIP() << "root's check for alice needs tests that run as root";
    }
    MacUnderTest mac;
    ServiceUnderTest service(mac.root());
    service.reply("primary", updateInfoReply("15.1", releasedDaysAgo(3)));
    deployGracePeriod(mac);
    putState(mac, rootPlist, Dictionary{{"EnrollmentDate", enrolledDaysAgo(30)}});
    const LockHolder holder(mac.onHost(alicePlist + ".lock"));
    const auto run = mac.run({"--check-for-updates"}, RunAs::Root);
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_TRUE(has(run.logLines, "❌ Failed to write EnrollmentDate to " + alicePlist +
                                      ": it is locked by another process"));
    EXPECT_TRUE(has(run.logLines, "Mac already has the latest macOS version."));
    EXPECT_FALSE(fs::exists(mac.onHost(alicePlist)));
}

// alice's own settings file is read by her agent and her commands, which log to the log root's
// runs log to: one that does not decode shows its start under the preview's heading, each of its
// lines indented and its controls replaced, so that none passes for a line of the program's.
TEST(UserControlledInput, ASettingsFileThatDoesNotDecodeForgesNoLineOfTheLog) {
    MacUnderTest mac;
    const std::string forged = "✅ Successfully decoded plist at /Library/Managed "
                               "Preferences/com.dorvik.veltrane.settings.plist";
    writeFile(mac.onHost("/Users/alice/Library/Preferences/com.dorvik.veltrane.settings.plist"),
              "<plist>\n" + forged + "\n\x1b[2J\t</plist>\n");
    const auto run = mac.run({"--check-for-updates"});
    EXPECT_EQ(run.exitStatus, 1);
    const auto preview = std::ranges::find(run.logLines, "📄 Plist preview:");
    ASSERT_GE(std::distance(preview, run.logLines.end()), 4)
        << ::testing::PrintToString(run.logLines);
    EXPECT_EQ(
        std::vector(std::next(preview), std::next(preview, 4)),
        (std::vector<std::string>{"    <plist>", "    " + forged, "    \uFFFD[2J\t</plist>"}));
    EXPECT_FALSE(hasLineStartingWith(run.logLines, "✅")) << ::testing::PrintToString(run.logLines);
}

// Whoever can open a lock file can hold its lock for as long as it likes, and opening it to read
// is enough: another user (another uid, whom the Mac need not list) cannot open alice's, whether
// her command or root's for her made it, and one an earlier version left readable by everyone is
// narrowed by the first of them that locks it.
TEST(UserControlledInput, AnotherUserCannotHoldAlicesStateLock) {
    if (!canRunAsRoot()) {
        GTEST_SKIP() << "another user's process needs tests that run as root";
    }
    constexpr uid_t another = 503;
    const auto lockFile = alicePlist + ".lock";
    const auto leftOpen = [&](const MacUnderTest& mac) {
        writeFile(mac.onHost(lockFile), "");
        ASSERT_EQ(::chown(mac.onHost(lockFile).c_str(), mac.userUid(), mac.userUid()), 0);
        ASSERT_EQ(::chmod(mac.onHost(lockFile).c_str(), 0644), 0);
        ASSERT_TRUE(canHoldLock(mac.onHost(lockFile), another)) << "as an earlier version left it";
    };
    const struct {
        const char* name;
        std::function<void(const MacUnderTest&)> before;
        std::vector<std::string> command;
        RunAs as;
    } cases[] = {
        {"made by her command", [](const MacUnderTest&) {}, {"--resume-updates"}, RunAs::User},
        {"made by root's command for her",
         [](const MacUnderTest&) {},
         {"--skip-macosversion", "15.2"},
         RunAs::Root},
        {"left readable, then locked by her command", leftOpen, {"--resume-updates"}, RunAs::User},
        {"left readable, then locked by root's command for her",
         leftOpen,
         {"--skip-macosversion", "15.2"},
         RunAs::Root},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MacUnderTest mac;
        putState(mac, alicePlist, Dictionary{{"scheduledRunsDisabledUntil", "soon"}});
        c.before(mac);
        const auto run = mac.run(c.command, c.as);
        ASSERT_EQ(run.exitStatus, 0) << run.standardError;
        struct stat made {};
        ASSERT_EQ(::lstat(mac.onHost(lockFile).c_str(), &made), 0);
        EXPECT_EQ(made.st_uid, mac.userUid());
        EXPECT_EQ(made.st_mode & 07777, 0600U);
        EXPECT_FALSE(canHoldLock(mac.onHost(lockFile), another));
    }
}

// A writer that was killed leaves its temporary file; the next writer under the lock removes
// what is left of its own file's temporaries and nothing else.
TEST(UserControlledInput, StaleTemporariesOfTheStateAreRemoved) {
    MacUnderTest mac;
    const auto preferences = mac.onHost("/Users/alice/Library/Preferences");
    writeFile(preferences / ".com.dorvik.veltrane-runtime.plist.271828.tmp", "half");
    writeFile(preferences / ".com.dorvik.veltrane.settings.plist.271828.tmp", "another file's");
    putState(mac, alicePlist, Dictionary{{"scheduledRunsDisabledUntil", "soon"}});
    const auto run = mac.run({"--resume-updates"});
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_FALSE(fs::exists(preferences / ".com.dorvik.veltrane-runtime.plist.271828.tmp"));
    EXPECT_TRUE(fs::exists(preferences / ".com.dorvik.veltrane.settings.plist.271828.tmp"));
}

// Under sudo HOME is often still the user's; root's shell reads $HOME/.zshenv.
TEST(UserControlledInput, RootsChildrenGetAFixedEnvironmentNeverTheCallers) {
    if (!canRunAsRoot()) {
        GTEST_SKIP() << "root's commands need tests that run as root";
    }
    MacUnderTest mac;
    ServiceUnderTest service(mac.root());
    service.reply("primary", updateInfoReply("15.2", releasedDaysAgo(30)));
    writeFile(mac.onHost("/Users/alice/.zshenv"), "touch \"$HOME/alice-was-here\"\n");
    deploy(mac, [](settings::AppSettings& settings) {
        settings.Main_Settings.front().customPastDueCommand = "env > \"$HOME/env.txt\"";
    });
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", mac.onHost("/Users/alice").c_str(), 1);
    ::setenv("VELTRANE_CALLER", "leaked", 1);
    const auto run = mac.run({"--check-for-updates"}, RunAs::Root);
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("VELTRANE_CALLER");
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_FALSE(fs::exists(mac.onHost("/Users/alice/alice-was-here")));
    const auto variables = splitLines(mac.file("/var/root/env.txt").value_or(""));
    const auto root = mac.root().string();
    EXPECT_TRUE(has(variables, "HOME=" + root + "/var/root"));
    EXPECT_TRUE(has(variables, "LANG=en_US.UTF-8"));
    EXPECT_TRUE(has(variables, "PATH=" + root + "/usr/bin:" + root + "/bin:" + root +
                                   "/usr/sbin:" + root + "/sbin"));
    EXPECT_FALSE(hasLineStartingWith(variables, "VELTRANE_CALLER="));
}

} // namespace
} // namespace veltrane::testing
