#include "engine/MacOSMajorUpdaterEngine.hpp"
#include "engine/MacOSUpdaterEngine.hpp"
#include "plist/DateConversion.hpp"
#include "settings/DefaultSettings.hpp"
#include "settings/ResourcePaths.hpp"
#include "support/LogTag.hpp"
#include "testkit/ChildProcesses.hpp"
#include "testkit/MacPathsInTests.hpp"
#include "testkit/MacWithStandIns.hpp"
#include "testkit/UpdateInfoReplies.hpp"
#include "testkit/WaitUntil.hpp"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

namespace veltrane::engine {
namespace {

using namespace std::chrono;
using Lines = std::vector<std::string>;

const std::string complete = "macOS Update Script Run is Complete!";
using testing::mac_path::seedutil;
const std::string softwareupdate = "/usr/sbin/softwareupdate";
const std::string pgrep = "/usr/bin/pgrep";
const std::string launchctl = "/bin/launchctl";
const std::string zsh = "/bin/zsh";

// The words the runner stops a tool with under the Mac's cap.
std::string stopped(const std::string& tool) {
    return tool + " did not end within 1 s and was stopped";
}

// One check on a Mac running 15.6 whose ToolTimeLimit lets `tool` (a Mac path) run no longer than
// 1 s, and whose stand-in of it hangs on calls whose first argument is `key` (none: the case makes
// it hang). The check's other tools keep their limits, so that a busy machine stops none of them.
// The minor engine's service names 15.7, released so that the fake clock's day is `count` days from
// the deadline; the Major Mode engine enforces 26 a week ahead.
struct HungCheck {
    HungCheck(const std::string& tool, const std::string& key, std::int64_t count)
        : mac{testing::RunAs::User,
              {"--system-version", "15.6", "--tool-time-limit", "1", "--time-limited-tool", tool}} {
        if (!key.empty()) {
            mac.delay(std::filesystem::path(tool).filename().string(), key, seconds(600));
        }
        const auto sinceRelease = count + 5;
        testing::serviceNames(mac.http, "15.7", sys_days{year{2026} / 7 / 2} - days{sinceRelease});
        settings.Main_Settings.front().enableEnrollmentGracePeriod = false;
        settings.Major_Settings.front().majorVersionToEnforce = 26;
        settings.Major_Settings.front().enforceMajorReleaseDate =
            plist::dateAt(mac.clock.now() + days{7});
    }
    void runMinor() { ignoreResult(MacOSUpdaterEngine(platform, settings, output).runOnce()); }
    void runMajor() { ignoreResult(MacOSMajorUpdaterEngine(platform, settings).runOnce_Major()); }
    // Whether the log holds the lines in this order, others between them.
    bool loggedInOrder(const Lines& lines) const {
        return testing::holdsInOrder(mac.log.entries(), lines);
    }

    testing::MacWithStandIns mac;
    platform::Platform platform = mac.platform();
    settings::AppSettings settings = settings::defaultSettings(plist::Date{0});
    std::ostringstream output;
};

// Each tool of a check that hangs is stopped at its limit, which is logged with the tool's label,
// and the check goes on as when the tool cannot run. A tool the check starts without waiting is
// stopped and logged as well, once the check may have ended.
TEST(HungTools, EachIsStoppedAtItsLimitAndItsStepGoesOnAsForAToolThatCannotRun) {
    const std::string listing = "* Title: macOS Tahoe, Version: 26.1, Deferred: NO\n";
    const std::string pgrepStopped = stopped(pgrep);
    const auto withNudgeAgent = [](HungCheck& check) {
        check.mac.answer("softwareupdate", "--list", "* Label: macOS Sequoia 15.7\n");
        check.settings.Main_Settings.front().enableNudgeLaunchAgent = true;
    };
    const struct {
        const char* name;
        std::string tool;
        std::string key;
        std::string label; // in the time limit's line
        std::int64_t count;
        std::function<void(HungCheck&)> arrange;
        bool major;
        Lines lines; // what follows, in order
    } cases[] = {
        {"seedutil: the system counts as a release",
         seedutil,
         "current",
         "seedutil",
         3,
         {},
         false,
         {"Enforcement count: 3"}},
        {"softwareupdate --list: the listing failed, and Nudge is not started",
         softwareupdate,
         "--list",
         "softwareupdate --list",
         3,
         {},
         false,
         {"⚠️  softwareupdate --list exited with error code 1 — skipping Nudge enforcement",
          "⚠️  softwareupdateError written to runtime plist: 1", complete}},
        {"pgrep: Nudge counts as not running",
         pgrep,
         "-x",
         "pgrep",
         3,
         [](HungCheck& check) {
             check.mac.answer("softwareupdate", "--list", "* Label: macOS Sequoia 15.7\n");
         },
         false,
         {"⚠️  isNudgeRunning check failed: " + pgrepStopped + " — assuming not running",
          complete}},
        {"customPendingUpdateCommand: the reminder follows",
         zsh,
         "",
         "customPendingUpdateCommand",
         -5,
         [](HungCheck& check) {
             check.mac.delay("osascript", "-e", seconds(600));
             check.settings.Main_Settings.front().customPendingUpdateCommand =
                 "osascript -e 'delay 600'";
         },
         false,
         {"User Accepted Notification!"}},
        {"customPastDueCommand: the verification follows",
         zsh,
         "",
         "customPastDueCommand",
         3,
         [](HungCheck& check) {
             check.mac.delay("osascript", "-e", seconds(600));
             check.settings.Main_Settings.front().customPastDueCommand = "osascript -e 'delay 600'";
         },
         false,
         {"🔍 Running softwareupdate --list to verify 15.7 availability…"}},
        {"launchctl load, not waited for: the run ends while it is stopped",
         launchctl,
         "load",
         "launchctl load",
         3,
         withNudgeAgent,
         false,
         {"ℹ️  Nudge JSON written — launch deferred to LaunchAgent", complete}},
        {"launchctl unload, not waited for: the run goes on",
         launchctl,
         "unload",
         "launchctl unload",
         3,
         [](HungCheck& check) {
             testing::writeFile(
                 check.mac.onHost(
                     settings::ResourcePaths(check.platform).nudgeLaunchAgentPlistPath()),
                 "<plist/>");
         },
         false,
         {"Enforcement count: 3", complete}},
        {"softwareupdate --list-full-installers: no release is resolved",
         softwareupdate,
         "--list-full-installers",
         "softwareupdate --list-full-installers",
         0,
         {},
         true,
         {"ℹ️  [Major] Installer list:",
          "❌ [Major] Could not resolve a macOS release for major version 26 – may not be "
          "available via softwareupdate on this Mac"}},
        {"softwareupdate --fetch-full-installer: the download failed",
         softwareupdate,
         "--fetch-full-installer",
         "softwareupdate --fetch-full-installer",
         0,
         [&](HungCheck& check) {
             check.mac.answer("softwareupdate", "--list-full-installers", listing);
         },
         true,
         {"❌ [Major] Download failed (exit code 1)",
          "❌ [Major] Installer still not present after download attempt – aborting"}},
        {"pgrep of the Major Mode engine: Nudge counts as not running",
         pgrep,
         "-x",
         "pgrep",
         0,
         [&](HungCheck& check) {
             check.settings.Major_Settings.front().enforceMajorReleaseDate =
                 plist::dateAt(check.mac.clock.now() + hours(12));
             check.mac.answer("softwareupdate", "--list-full-installers", listing);
             std::filesystem::create_directories(
                 check.mac.onHost("/Applications/Install macOS Tahoe.app"));
         },
         true,
         {"⚠️  [Major] isNudgeRunning check failed: " + pgrepStopped +
              " — assuming not running",
          "🚀 [Major] Nudge launched"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HungCheck check(c.tool, c.key, c.count);
        if (c.arrange) {
            c.arrange(check);
        }
        if (c.major) {
            check.runMajor();
        } else {
            check.runMinor();
        }
        EXPECT_TRUE(check.loggedInOrder(c.lines))
            << ::testing::PrintToString(check.mac.log.entries());
        const auto limitEnded =
            (c.major ? majorTag : minorTag)
                .line("⏱️  ", "Time limit ended " + c.label + ": " + stopped(c.tool));
        EXPECT_TRUE(testing::waitUntil([&] { return check.mac.logged(limitEnded); }))
            << limitEnded << "\nin " << ::testing::PrintToString(check.mac.log.entries());
        const auto entries = check.mac.log.entries();
        EXPECT_EQ(std::ranges::count_if(entries,
                                        [](const std::string& entry) {
                                            return entry.find("failed to launch") !=
                                                   std::string::npos;
                                        }),
                  0);
        // The hung tool waits 600 s: what runs no more was stopped.
        EXPECT_TRUE(testing::childProcessesEnded());
    }
}

} // namespace
} // namespace veltrane::engine
