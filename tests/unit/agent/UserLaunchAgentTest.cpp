#include "agent/UserLaunchAgent.hpp"

#include "agent/LaunchAgentTexts.hpp"
#include "settings/DeploymentConfiguration.hpp"
#include "support/LogText.hpp"
#include "testkit/MacWithStandIns.hpp"
#include "unit/agent/OtherBundle.hpp"

#include <functional>
#include <gtest/gtest.h>

namespace veltrane::agent {
namespace {

using testing::callByThisProcess;
using testing::MacWithStandIns;
using testing::StandInCall;
using Lines = std::vector<std::string>;

// The file name is the label that bootout names within the gui domain.
const std::string userAgent = "/Users/alice/Library/LaunchAgents/com.dorvik.veltrane.plist";
const std::string executable = "/Applications/Veltrane.app/Contents/MacOS/Veltrane";

// The launchctl domain is built from the uid of the user the Mac runs as.
std::string gui(const MacWithStandIns& mac) {
    return "gui/" + std::to_string(mac.userUid());
}
StandInCall bootstrap(const MacWithStandIns& mac) {
    return callByThisProcess("/bin/launchctl", {"bootstrap", gui(mac), userAgent});
}
StandInCall bootout(const MacWithStandIns& mac) {
    return callByThisProcess("/bin/launchctl", {"bootout", gui(mac) + "/com.dorvik.veltrane"});
}

// Each expected entry starts the logged one, so that an error's own text may follow.
void expectLogStartsWith(const Lines& logged, const Lines& expected) {
    // The sizes are asserted first, so the loop never indexes past the logged entries.
    ASSERT_EQ(logged.size(), expected.size()) << ::testing::PrintToString(logged);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(logged[i].starts_with(expected[i])) << logged[i];
    }
}

TEST(UserLaunchAgent, InstallWritesTheAgentOnceAndBootstrapsIt) {
    MacWithStandIns mac;
    const auto platform = mac.platform();
    // The agent is const, so install and remove must be callable without changing it.
    const UserLaunchAgent agent(platform);
    agent.installUserLaunchAgent();

    const auto file = mac.onHost(userAgent);
    EXPECT_EQ(testing::readText(file),
              standardLaunchAgentPlistXML(executable, settings::defaultTeamIdentifier));
    // perms::all keeps only the 0777 bits, so only the read and write bits are compared.
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0644));
    EXPECT_EQ(mac.calls(), std::vector{bootstrap(mac)});
    EXPECT_EQ(mac.log.entries(), (Lines{"✅ Wrote Veltrane LaunchAgent plist to " + userAgent,
                                        "✅ Veltrane LaunchAgent bootstrapped"}));

    mac.log.clear();
    // Text that is not a plist still counts as installed, which shows that only the file's
    // presence is checked, not its contents.
    testing::writeFile(file, "an older agent");
    agent.installUserLaunchAgent();
    EXPECT_EQ(testing::readText(file), "an older agent");
    // mac.calls() is not cleared, so still seeing one bootstrap means the second install called
    // nothing.
    EXPECT_EQ(mac.calls(), std::vector{bootstrap(mac)});
    EXPECT_EQ(mac.log.entries(),
              Lines{"ℹ️  Veltrane LaunchAgent already installed at " + userAgent});
}

TEST(UserLaunchAgent, InstallStopsAtTheFirstFailure) {
    const std::string launchAgents = "/Users/alice/Library/LaunchAgents";
    const struct {
        const char* name;
        std::function<void(MacWithStandIns&)> prepare;
        std::string bundle;
        Lines log; // the start of each entry
        bool bootstraps;
    } cases[] = {
        {"the LaunchAgents folder is made",
         [&](MacWithStandIns& mac) { std::filesystem::remove_all(mac.onHost(launchAgents)); },
         "/Applications/Veltrane.app",
         {"✅ Created directory " + launchAgents, "✅ Wrote Veltrane LaunchAgent plist to ",
          "✅ Veltrane LaunchAgent bootstrapped"},
         true},
        {"the folder cannot be made",
         [](MacWithStandIns& mac) {
             // Replacing Library with a regular file makes creating LaunchAgents beneath it fail.
             std::filesystem::remove_all(mac.onHost("/Users/alice/Library"));
             testing::writeFile(mac.onHost("/Users/alice/Library"), "a file");
         },
         "/Applications/Veltrane.app",
         {"❌ Could not create " + launchAgents + ": "},
         false},
        {"the file cannot be written",
         [&](MacWithStandIns& mac) {
             // With a regular file at the folder's own path, no creation is logged and writing the
             // plist fails.
             std::filesystem::remove_all(mac.onHost(launchAgents));
             testing::writeFile(mac.onHost(launchAgents), "a file");
         },
         "/Applications/Veltrane.app",
         {"❌ Failed to write Veltrane LaunchAgent plist: "},
         false},
        {"an executable path that is not UTF-8",
         [](MacWithStandIns&) {},
         "/Applications/Velt\xffrane.app",
         {"❌ Failed to encode Veltrane LaunchAgent plist as UTF-8"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MacWithStandIns mac;
        c.prepare(mac);
        // The platform gets this bundle path, so the plist's executable path follows c.bundle.
        const platform::MacPaths paths(mac.root(), c.bundle);
        const auto platform = testing::withBundle(mac.platform(), paths);
        UserLaunchAgent(platform).installUserLaunchAgent();
        expectLogStartsWith(mac.log.entries(), c.log);
        EXPECT_EQ(mac.calls(),
                  c.bootstraps ? std::vector{bootstrap(mac)} : std::vector<StandInCall>{});
    }
}

TEST(UserLaunchAgent, ABootstrapThatFailsIsReportedAndTriedAgainByTheNextInstall) {
    const std::string retried = "↩️  Removed the Veltrane LaunchAgent plist that was not "
                                "bootstrapped — the next sync tries again";
    MacWithStandIns mac;
    mac.answer("launchctl", "bootstrap", "\n  note\n", "Bootstrap failed: 5: Input/output error\n",
               5);
    const auto platform = mac.platform();
    const UserLaunchAgent agent(platform);
    agent.installUserLaunchAgent();
    // The combined output is trimmed at both ends and its inner line break becomes U+FFFD: "\n
    // note\n" followed by the stderr line gives note, U+FFFD, then the stderr text without its
    // final newline.
    const std::string words = "note\uFFFDBootstrap failed: 5: Input/output error";
    EXPECT_EQ(mac.log.entries(),
              (Lines{"✅ Wrote Veltrane LaunchAgent plist to " + userAgent,
                     "🔧 launchctl bootstrap " + gui(mac) + " " + userAgent + ": " + words,
                     "❌ Veltrane LaunchAgent bootstrap failed with status 5: " + words, retried}));
    // The plist was removed after the failed bootstrap, so the agent no longer counts as
    // installed.
    EXPECT_FALSE(agent.isInstalled());

    // launchctl that cannot start leaves no file either.
    std::filesystem::rename(mac.onHost("/bin/launchctl"), mac.onHost("/bin/launchctl.away"));
    mac.log.clear();
    agent.installUserLaunchAgent();
    expectLogStartsWith(mac.log.entries(), {"✅ Wrote Veltrane LaunchAgent plist to ",
                                            "❌ launchctl bootstrap " + gui(mac), retried});
    EXPECT_FALSE(agent.isInstalled());

    std::filesystem::rename(mac.onHost("/bin/launchctl.away"), mac.onHost("/bin/launchctl"));
    // Status 0 with no output makes the third bootstrap succeed.
    mac.answer("launchctl", "bootstrap", "", "", 0);
    mac.log.clear();
    agent.installUserLaunchAgent();
    EXPECT_EQ(mac.log.entries(), (Lines{"✅ Wrote Veltrane LaunchAgent plist to " + userAgent,
                                        "✅ Veltrane LaunchAgent bootstrapped"}));
    EXPECT_TRUE(agent.isInstalled());
    // Two calls for three installs: the run whose launchctl could not start recorded none.
    EXPECT_EQ(mac.calls(), (std::vector{bootstrap(mac), bootstrap(mac)}));
}

// launchctl's words follow their heading on its line, a few KiB of them, however many it prints.
TEST(UserLaunchAgent, AFloodingLaunchctlIsShownInAFewKiBOnItsLines) {
    // 8 MiB, that is 8388608 bytes, far more than shownLogBytes.
    constexpr std::uintmax_t size = 8u << 20;
    MacWithStandIns mac;
    mac.answer("launchctl", "bootstrap", "", "", 5);
    // The output starts with text that looks like a success line, to show it stays inside the
    // failure entry instead of becoming a log line of its own.
    testing::writeHugeFile(mac.onHost("/private/var/db/stand-ins/launchctl/bootstrap.stdout"),
                           "no\n✅ Veltrane LaunchAgent bootstrapped\n", size, "");
    UserLaunchAgent(mac.platform()).installUserLaunchAgent();
    const auto entries = mac.log.entries();
    // The four entries are the write, launchctl's output, the failure and the removal.
    ASSERT_EQ(entries.size(), 4u) << ::testing::PrintToString(entries);
    for (const auto& [entry, heading] :
         {std::pair{entries[1], "🔧 launchctl bootstrap " + gui(mac) + " " + userAgent + ": "},
          std::pair{entries[2], std::string("❌ Veltrane LaunchAgent bootstrap failed with status "
                                            "5: ")}}) {
        EXPECT_TRUE(entry.starts_with(heading + "no\uFFFD✅ Veltrane LaunchAgent bootstrapped"))
            << entry.substr(0, 200);
        // A trimmed entry ends by giving the total size, here " of 8388608 bytes shown)".
        EXPECT_TRUE(entry.ends_with(" of " + std::to_string(size) + " bytes shown)"));
        EXPECT_EQ(entry.find('\n'), std::string::npos);
        // A few KiB means under twice shownLogBytes, which leaves room for the heading and the
        // size note.
        EXPECT_LT(entry.size(), 2 * shownLogBytes);
    }
}

// The case where launchctl cannot start shows that the file is deleted before bootout is tried.
TEST(UserLaunchAgent, RemoveDeletesTheFileAndBootsTheLabelOut) {
    const struct {
        const char* name;
        bool installed;
        bool launchctlMissing;
        Lines log; // the start of each entry
        bool bootsOut;
    } cases[] = {
        {"nothing installed",
         false,
         false,
         {"ℹ️  Veltrane LaunchAgent plist not present — nothing to remove"},
         false},
        {"installed", true, false, {"✅ Removed Veltrane LaunchAgent plist"}, true},
        {"launchctl cannot start",
         true,
         true,
         {"✅ Removed Veltrane LaunchAgent plist", "❌ launchctl bootout gui/"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MacWithStandIns mac;
        if (c.installed) {
            testing::writeFile(
                mac.onHost(userAgent),
                standardLaunchAgentPlistXML(executable, settings::defaultTeamIdentifier));
        }
        if (c.launchctlMissing) {
            std::filesystem::remove(mac.onHost("/bin/launchctl"));
        }
        UserLaunchAgent(mac.platform()).removeUserLaunchAgent();
        expectLogStartsWith(mac.log.entries(), c.log);
        // The file is absent in every case, including the case that never had one.
        EXPECT_FALSE(std::filesystem::exists(mac.onHost(userAgent)));
        EXPECT_EQ(mac.calls(), c.bootsOut ? std::vector{bootout(mac)} : std::vector<StandInCall>{});
    }
}

TEST(UserLaunchAgent, AProcessUserTheDatabaseLacksManagesNoAgent) {
    // Uid 777 is not in the simulated user database, so there is no home folder to put the agent
    // in.
    testing::InProcessMac mac(777);
    const auto platform = mac.platform();
    const UserLaunchAgent agent(platform);
    agent.installUserLaunchAgent();
    agent.removeUserLaunchAgent();
    const std::string line =
        "❌ The process's user is not in the user database — no Veltrane LaunchAgent to manage";
    // Install and remove each log the same line and do nothing else.
    EXPECT_EQ(mac.log.entries(), (Lines{line, line}));
    // The agent does not fall back to the system-wide LaunchAgent path either.
    EXPECT_FALSE(std::filesystem::exists(mac.onHost(std::string(systemLaunchAgentPath))));
}

} // namespace
} // namespace veltrane::agent
