/*
 * Tests the hand-over to Nudge on a MacWithStandIns: writing its JSON configuration into the
 * user's Preferences and starting it with that file's URL, installing and loading a LaunchAgent
 * that runs it, unloading that agent, and asking pgrep whether it already runs. Expected contents
 * are built with the same renderNudgeJSON and plist writer the engine uses. These tests therefore
 * check where files go, their mode, and which tools are called in what order, rather than what is
 * rendered. Each failure is expected as one log line, and a failed write is expected to start or
 * load nothing.
 */
#include "engine/NudgeHandOver.hpp"

#include "engine/NudgeJSON.hpp"
#include "plist/Codec.hpp"
#include "settings/DefaultSettings.hpp"
#include "testkit/MacPathsInTests.hpp"
#include "testkit/MacWithStandIns.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace veltrane::engine {
namespace {

using testing::callByThisProcess;
using testing::MacWithStandIns;
using testing::StandInCall;
using Lines = std::vector<std::string>;

const std::string& nudge = testing::mac_path::nudge;

const std::string configuration =
    "/Users/alice/Library/Preferences/com.github.macadmins.Nudge.json";
// Nudge is given its configuration as a file URL built from the configuration's path.
const std::string configurationURL = "file://" + configuration;
const std::string launchAgent =
    "/Users/alice/Library/LaunchAgents/com.github.macadmins.Nudge.plist";
// Default settings at a fixed date, read by every test; a test that needs other values changes a
// copy.
const settings::AppSettings settingsInUse = settings::defaultSettings(plist::Date{0});

// The exact pgrep call expected: the process name matched whole and case-insensitively among the
// processes of one user id.
StandInCall pgrep(uid_t uid) {
    return callByThisProcess("/usr/bin/pgrep", {"-x", "-i", "-U", std::to_string(uid), "Nudge"});
}

TEST(FileURLText, EncodesWhatAPathMayNotHoldPlainly) {
    // Spaces, non-ASCII letters (as UTF-8 percent escapes), #, ? and % are encoded, while slashes
    // and characters such as ( ) + @ stay as they are.
    const std::pair<const char*, const char*> cases[] = {
        {"/Users/admin/Library/Preferences/com.github.macadmins.Nudge.json",
         "file:///Users/admin/Library/Preferences/com.github.macadmins.Nudge.json"},
        {"/Users/a b/x.json", "file:///Users/a%20b/x.json"},
        {"/Users/jörg/x", "file:///Users/j%C3%B6rg/x"},
        {"/tmp/a#b?c%d", "file:///tmp/a%23b%3Fc%25d"},
        {"/tmp/(x)+y@z", "file:///tmp/(x)+y@z"},
    };
    for (const auto& [path, url] : cases) {
        EXPECT_EQ(fileURLText(path), url);
    }
}

TEST(WriteNudgeJSONAndLaunch, StartsNudgeOnlyWhenItDoesNotRunYet) {
    // The file is written in both runs, and pgrep is always called, but only the run where Nudge
    // is not yet running adds the Nudge call.
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running);
        MacWithStandIns mac;
        if (running) {
            // Without this answer the test pgrep reports no process, which is read as not running.
            mac.answer("pgrep", "-x", "4242\n", "", 0);
        }
        const RunUser alice{"alice", mac.userUid()};
        writeNudgeJSONAndLaunch(mac.platform(), settingsInUse, alice, "15.2",
                                "2025-01-20T00:00:00Z");
        EXPECT_EQ(testing::readText(mac.onHost(configuration)),
                  renderNudgeJSON(settingsInUse.nudge(),
                                  "/Applications/Veltrane.app/Contents/Resources/Logo.png",
                                  "2025-01-20T00:00:00Z", "15.2"));
        auto expected = std::vector{pgrep(alice.uid)};
        if (running) {
            EXPECT_EQ(mac.log.entries().back(),
                      "ℹ️  Nudge is already running for user alice (uid " +
                          std::to_string(alice.uid) + ") — skipping relaunch");
        } else {
            expected.push_back(
                callByThisProcess(nudge, {"-disable-random-delay", "-json-url", configurationURL}));
        }
        EXPECT_EQ(mac.callsOnceThereAre(expected.size()), expected);
    }
}

TEST(WriteNudgeJSONAndLaunch, AFailedWriteStartsNothing) {
    MacWithStandIns mac;
    // With the Preferences folder gone the write fails, and not even pgrep may be called
    // afterwards.
    std::filesystem::remove_all(mac.onHost("/Users/alice/Library/Preferences"));
    writeNudgeJSONAndLaunch(mac.platform(), settingsInUse, {"alice", mac.userUid()}, "15.2", "d");
    EXPECT_TRUE(mac.log.entries().back().starts_with("Failed to write Nudge JSON: "))
        << mac.log.entries().back();
    EXPECT_TRUE(mac.calls().empty());
}

TEST(InstallNudgeLaunchAgent, WritesTheAgentAndLoadsIt) {
    MacWithStandIns mac;
    // The LaunchAgents folder is removed so that the test sees it created, with that creation as
    // the only log line.
    std::filesystem::remove_all(mac.onHost("/Users/alice/Library/LaunchAgents"));
    auto settings = settingsInUse;
    settings.Nudge_Settings.front().userExperience.nudgeNagInterval = 600;
    // On success the agent's path is returned; majorTag shows up as the [Major] prefix of the log
    // line.
    EXPECT_EQ(installNudgeLaunchAgent(mac.platform(), settings, "alice", majorTag), launchAgent);
    EXPECT_EQ(
        mac.log.entries(),
        Lines{"📁 [Major] Created LaunchAgents directory at /Users/alice/Library/LaunchAgents"});
    const auto file = mac.onHost(launchAgent);
    // The agent runs Nudge with the same arguments as a direct launch, only in Aqua sessions, at
    // load and then every nudgeNagInterval seconds.
    EXPECT_EQ(testing::readText(file),
              plist::writeXml(plist::Dictionary{
                  {"Label", "com.github.macadmins.Nudge"},
                  {"LimitLoadToSessionType", plist::Array{"Aqua"}},
                  {"ProgramArguments",
                   plist::Array{nudge, "-disable-random-delay", "-json-url", configurationURL}},
                  {"RunAtLoad", true},
                  {"StartInterval", 600},
              }));
    struct stat mode {};
    ASSERT_EQ(::stat(file.c_str(), &mode), 0);
    // The agent file must be readable by everyone and writable only by its owner, with no special
    // bits set.
    EXPECT_EQ(mode.st_mode & 07777, 0644u);
    EXPECT_EQ(mac.callsOnceThereAre(1),
              std::vector{callByThisProcess("/bin/launchctl", {"load", "-w", launchAgent})});
}

// Nothing is loaded without its file: a load would start an agent of another day's settings.
TEST(InstallNudgeLaunchAgent, AnAgentThatCannotBeWrittenIsToldAndNotLoaded) {
    const struct {
        const char* name;
        const char* inTheWay; // a file, or a folder where the agent belongs
        bool folder;
        std::string line;
    } cases[] = {
        {"no LaunchAgents folder can be made", "/Users/alice/Library", false,
         "❌ Failed to create LaunchAgents directory: cannot create the folder "
         "/Users/alice/Library/LaunchAgents: Not a directory"},
        {"the agent cannot be written", launchAgent.c_str(), true,
         "❌ Failed to write Nudge LaunchAgent plist: cannot replace " + launchAgent +
             ": Is a directory — not loading it"},
    };
    // Each case puts something in the way: a file where the Library folder should be, or a folder
    // where the agent file goes. Either way nullopt is returned, exactly one error line is logged
    // and launchctl is never run.
    for (const auto& [name, inTheWay, folder, line] : cases) {
        SCOPED_TRACE(name);
        MacWithStandIns mac;
        std::filesystem::remove_all(mac.onHost(inTheWay));
        if (folder) {
            std::filesystem::create_directories(mac.onHost(inTheWay));
        } else {
            testing::writeFile(mac.onHost(inTheWay), "in the way");
        }
        EXPECT_EQ(installNudgeLaunchAgent(mac.platform(), settingsInUse, "alice"), std::nullopt);
        EXPECT_EQ(mac.log.entries(), Lines{line});
        EXPECT_TRUE(mac.callsOnceToolsEnded().empty());
    }
}

TEST(UnloadNudgeLaunchAgent, UnloadsOnlyAnAgentThatIsThere) {
    MacWithStandIns mac;
    // Without an agent file nothing is started and false is returned; with one, launchctl unload
    // runs and the file is left in place.
    EXPECT_FALSE(startNudgeLaunchAgentUnload(mac.platform()));
    EXPECT_TRUE(mac.callsOnceToolsEnded().empty());

    testing::writeFile(mac.onHost(launchAgent), "agent");
    EXPECT_TRUE(startNudgeLaunchAgentUnload(mac.platform()));
    EXPECT_EQ(mac.callsOnceThereAre(1),
              std::vector{callByThisProcess("/bin/launchctl", {"unload", "-w", launchAgent})});
    EXPECT_TRUE(std::filesystem::exists(mac.onHost(launchAgent)));
}

TEST(IsNudgeRunning, IsPgrepsAnswer) {
    MacWithStandIns mac;
    // The answer is pgrep's exit status, which reports no process unless it is scripted, while
    // status 0 means running. A pgrep that cannot start is logged and read as not running, and
    // only the two runs that started are recorded.
    EXPECT_FALSE(isNudgeRunning(mac.platform(), 501));
    mac.answer("pgrep", "-x", "", "", 0);
    EXPECT_TRUE(isNudgeRunning(mac.platform(), 501));
    std::filesystem::remove(mac.onHost("/usr/bin/pgrep"));
    EXPECT_FALSE(isNudgeRunning(mac.platform(), 501));
    EXPECT_EQ(mac.log.entries().back(),
              "⚠️  isNudgeRunning check failed: cannot start /usr/bin/pgrep: No such file or "
              "directory — assuming not running");
    EXPECT_EQ(mac.calls(), (std::vector{pgrep(501), pgrep(501)}));
}

} // namespace
} // namespace veltrane::engine
