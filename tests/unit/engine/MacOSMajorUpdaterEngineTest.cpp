#include "engine/MacOSMajorUpdaterEngine.hpp"

#include "engine/NudgeJSON.hpp"
#include "plist/Codec.hpp"
#include "plist/DateConversion.hpp"
#include "settings/DefaultSettings.hpp"
#include "testkit/MacPathsInTests.hpp"
#include "testkit/MacWithStandIns.hpp"

#include <algorithm>
#include <gtest/gtest.h>

namespace veltrane::engine {
namespace {

using namespace std::chrono;
using plist::Dictionary;
using testing::MacWithStandIns;
using Lines = std::vector<std::string>;

// These are Mac paths. onHost turns them into the host paths that the tests write and read.
const std::string& notifier = testing::mac_path::notifier;
const std::string& nudge = testing::mac_path::nudge;
const std::string& runtimePlist = testing::mac_path::aliceRuntimePlist;
const std::string& nudgeJSON = testing::mac_path::aliceNudgeJSON;

// Creating this app's folder on the host is enough for the engine to find the installer present.
// The cached-release test shows this by calling no tool.
const std::string installer = "/Applications/Install macOS Tahoe.app";
// This is the output of softwareupdate --list-full-installers, with Tahoe 26.1 listed ahead of
// Sequoia 15.7. From it the engine resolves "Tahoe 26.1" for major 26.
const std::string listing = "Software Update Tool\n\nFinding available software\n"
                            "Software Update found the following full installers:\n"
                            "* Title: macOS Tahoe, Version: 26.1, Size: 16000000KiB, Build: 25B78, "
                            "Deferred: NO\n"
                            "* Title: macOS Sequoia, Version: 15.7, Size: 15000000KiB, Build: 24G, "
                            "Deferred: NO\n";
const std::string lastRun = "2026-07-02T08:15:00Z"; // the fake clock's

struct MajorRun {
    explicit MajorRun(const std::string& systemVersion = "15.6")
        : mac(testing::RunAs::User, {"--system-version", systemVersion}) {
        settings.Main_Settings.front().enableEnrollmentGracePeriod = false;
        settings.Major_Settings.front().majorVersionToEnforce = 26;
        enforceIn(days{7});
    }
    // The enforcement moment this far after the fake clock's.
    void enforceIn(milliseconds ahead) {
        settings.Major_Settings.front().enforceMajorReleaseDate =
            plist::dateAt(mac.clock.now() + ahead);
    }
    void installerPresent() const { std::filesystem::create_directories(mac.onHost(installer)); }
    // Writes a runtime plist that already names the release for version 26. With the installer
    // present, the engine then fetches no installer list.
    void cache(const std::string& name) const {
        testing::writeFile(
            mac.onHost(runtimePlist),
            plist::writeXml(Dictionary{{"majorReleaseName", name}, {"updateVersion", "26"}}));
    }
    MajorEngineResult run() {
        const auto platform = mac.platform();
        // The callback counts how often the engine stops its spinner, which the download test
        // expects once.
        return MacOSMajorUpdaterEngine(platform, settings, [this] { ++spinnerStops; })
            .runOnce_Major();
    }
    std::optional<Dictionary> state() const { return mac.aliceRuntimeState(); }
    // Each call is labelled by its tool path plus its first argument, while the notifier and Nudge
    // are labelled by name. atLeast is handed to callsOnceThereAre; tests give the number of calls
    // they expect, because some tools are started without being waited for.
    std::vector<std::string> toolsCalled(std::size_t atLeast = 0) const {
        std::vector<std::string> tools;
        for (const auto& call : mac.callsOnceThereAre(atLeast)) {
            tools.push_back(call.tool == notifier ? "notifier"
                            : call.tool == nudge
                                ? "Nudge"
                                : call.tool +
                                      (call.arguments.empty() ? "" : " " + call.arguments[0]));
        }
        return tools;
    }
    bool logged(const std::string& line) const { return mac.logged(line); }

    MacWithStandIns mac;
    settings::AppSettings settings = settings::defaultSettings(plist::Date{0});
    int spinnerStops = 0;
};

// The state a handled major run writes for Tahoe 26, with `count` as daysRemaining. The count is
// negative before the enforcement day, so enforcement seven days ahead gives -7.
Dictionary upgradeStatus(std::int64_t count) {
    return {{"LastRun", lastRun},    {"currentMode", "major"}, {"updateAvailable", true},
            {"updateVersion", "26"}, {"daysRemaining", count}, {"majorReleaseName", "Tahoe"}};
}

TEST(MajorUpgradeRun, ADeviceOnOrPastTheTargetGoesToTheMinorEngine) {
    const struct {
        const char* system;
        MajorEngineResult result;
        std::string line;
    } cases[] = {
        {"26.0", MajorEngineResult::alreadyOnTargetMajor,
         "✅ [Major] Device already running major 26 – handing off to minor engine"},
        {"27.1", MajorEngineResult::deviceNewerThanTarget,
         "ℹ️  [Major] Device OS (27) is newer than target (26) – handing off to minor "
         "engine"},
    };
    for (const auto& [system, result, line] : cases) {
        SCOPED_TRACE(system);
        MajorRun run(system);
        // A Nudge LaunchAgent plist exists, so the hand-off unloads it. That is the only tool
        // call, and no runtime state is written.
        testing::writeFile(
            run.mac.onHost("/Users/alice/Library/LaunchAgents/com.github.macadmins.Nudge.plist"),
            "agent");
        EXPECT_EQ(run.run(), result);
        EXPECT_EQ(run.mac.log.entries().back(), "ℹ️  [Major] Nudge LaunchAgent unloaded");
        EXPECT_TRUE(run.logged(line));
        EXPECT_EQ(run.state(), std::nullopt);
        EXPECT_EQ(run.toolsCalled(1), Lines{"/bin/launchctl unload"});
    }
}

TEST(MajorUpgradeRun, WithoutAnEnforcementDateItFailsBeforeLookingAtTheDevice) {
    MajorRun run;
    run.settings.Major_Settings.front().enforceMajorReleaseDate.reset();
    EXPECT_EQ(run.run(), MajorEngineResult::fatalError);
    EXPECT_EQ(run.mac.log.entries().back(),
              "❌ [Major] enforceMajorReleaseDate not set in plist – aborting");
}

TEST(MajorUpgradeRun, ACachedReleaseWithItsInstallerRunsNoSoftwareupdate) {
    MajorRun run;
    run.cache("Tahoe");
    run.installerPresent();
    EXPECT_EQ(run.run(), MajorEngineResult::handled);
    // Seven days ahead counts as -7. The cached name plus the present installer mean that no tool
    // runs at all.
    EXPECT_EQ(run.state(), upgradeStatus(-7));
    EXPECT_TRUE(
        run.logged("ℹ️  [Major] Using cached majorReleaseName 'Tahoe' for version 26 – "
                   "skipping installer list fetch"));
    EXPECT_EQ(run.mac.log.entries().back(), "✅ [Major] runOnce_Major complete");
    EXPECT_TRUE(run.toolsCalled().empty());
}

TEST(MajorUpgradeRun, AMissingInstallerIsListedDownloadedAndThenReminded) {
    MajorRun run;
    run.enforceIn(days{5} - hours(1)); // 4.96 days ahead: count -4
    run.mac.answer("softwareupdate", "--list-full-installers", listing);
    // The fetch exits 0 and creates the installer app, so the run goes on to the upgrade dialog.
    // The notifier's default answer is taken as acceptance, and the installer is opened.
    run.mac.answer("softwareupdate", "--fetch-full-installer", "Installing...\n", "", 0,
                   {installer});
    EXPECT_EQ(run.run(), MajorEngineResult::handled);
    EXPECT_EQ(run.state(), upgradeStatus(-4));
    EXPECT_TRUE(run.logged("ℹ️  [Major] Resolved: Tahoe 26.1"));
    EXPECT_TRUE(run.logged("✅ [Major] Download successful: macOS Tahoe 26.1"));
    EXPECT_EQ(run.spinnerStops, 1);
    EXPECT_EQ(run.mac.log.entries().back(),
              "✅ [Major] User accepted upgrade notification – opening installer");
    // The download notice is not waited for, so its call may come after the download's.
    auto tools = run.toolsCalled(5);
    // Sorting makes the comparison independent of call order. The two notifier calls are the
    // download notice and the upgrade dialog.
    std::ranges::sort(tools);
    EXPECT_EQ(
        tools,
        (Lines{"/usr/bin/open " + installer, "/usr/sbin/softwareupdate --fetch-full-installer",
               "/usr/sbin/softwareupdate --list-full-installers", "notifier", "notifier"}));
    const auto calls = run.mac.calls();
    // The dialog is told apart by its title at argument 3. Argument 5 shows count -4 as "4 days".
    const auto dialog = std::ranges::find_if(calls, [](const auto& call) {
        return call.arguments.size() > 3 && call.arguments[3] == "macOS 26 Tahoe Now Available!";
    });
    ASSERT_NE(dialog, calls.end());
    EXPECT_EQ(dialog->arguments[5], "4 days until the upgrade is required.");
}

TEST(MajorUpgradeRun, AnInstallerThatDoesNotArriveIsFatal) {
    MajorRun run;
    run.cache("Tahoe");
    run.mac.answer("softwareupdate", "--list-full-installers", listing);
    // The fetch fails with exit 1 and no installer appears. The run aborts before writing LastRun,
    // but it records the exit code as majorInstallerDownloadError.
    run.mac.answer("softwareupdate", "--fetch-full-installer", "", "network down\n", 1);
    EXPECT_EQ(run.run(), MajorEngineResult::fatalError);
    EXPECT_EQ(run.mac.log.entries().back(),
              "❌ [Major] Installer still not present after download attempt – aborting");
    EXPECT_TRUE(run.logged("⬇️  [Major] Installer missing and version not cached – fetching "
                           "installer list for download"));
    EXPECT_EQ(run.state()->at("majorInstallerDownloadError"), plist::Value(1));
    EXPECT_EQ(run.state()->contains("LastRun"), false);
}

TEST(MajorUpgradeRun, FromTheEnforcementDayOnNudgeTakesTheUpgrade) {
    // The enforcement day is covered twice: once with Nudge started directly, once through a
    // LaunchAgent.
    for (const bool launchAgent : {false, true}) {
        SCOPED_TRACE(launchAgent);
        MajorRun run;
        run.enforceIn(hours(12)); // less than a day ahead: count 0
        run.cache("Tahoe");
        run.installerPresent();
        run.settings.Main_Settings.front().enableNudgeLaunchAgent = launchAgent;
        EXPECT_EQ(run.run(), MajorEngineResult::handled);
        EXPECT_EQ(run.state(), upgradeStatus(0));
        // The JSON points Nudge at the installer app and requires 26.0, the first release of the
        // enforced major.
        const auto json = testing::readText(run.mac.onHost(nudgeJSON));
        EXPECT_NE(json.find("\"majorUpgradeAppPath\": \"" + installer + "\""), std::string::npos);
        EXPECT_NE(json.find("\"requiredMinimumOSVersion\": \"26.0\""), std::string::npos);
        EXPECT_TRUE(run.logged("✅ [Major] Wrote Nudge JSON to " + nudgeJSON));
        EXPECT_EQ(run.mac.log.entries().back(), "✅ [Major] runOnce_Major complete");
        if (launchAgent) {
            EXPECT_TRUE(
                run.logged("✅ [Major] Nudge LaunchAgent created and loaded at "
                           "/Users/alice/Library/LaunchAgents/com.github.macadmins.Nudge.plist"));
            EXPECT_EQ(run.toolsCalled(1), Lines{"/bin/launchctl load"});
        } else {
            EXPECT_TRUE(run.logged("🚀 [Major] Nudge launched"));
            // Without the agent, pgrep -x first checks whether Nudge runs, and then Nudge itself
            // is started.
            EXPECT_EQ(run.toolsCalled(2), (Lines{"/usr/bin/pgrep -x", "Nudge"}));
        }
    }
}

TEST(MajorUpgradeRun, InsideTheGracePeriodItOnlyRecordsTheEnrollment) {
    MajorRun run;
    run.settings.Main_Settings.front().enableEnrollmentGracePeriod = true;
    run.settings.Main_Settings.front().enrollmentGracePeriodDays = 3;
    // Enrollment lies 36 hours before the fake clock, which counts as one whole day of the 3. That
    // leaves 2 days, stored as daysRemaining -2. majorReleaseName is reported as n/a because no
    // release is resolved inside the grace period.
    testing::writeFile(run.mac.onHost(runtimePlist),
                       plist::writeXml(Dictionary{{"EnrollmentDate", "2026-06-30T20:15:00.000Z"}}));
    EXPECT_EQ(run.run(), MajorEngineResult::handled);
    EXPECT_EQ(run.state(), (Dictionary{{"EnrollmentDate", "2026-06-30T20:15:00.000Z"},
                                       {"updateAvailable", false},
                                       {"updateVersion", "enrollment"},
                                       {"daysRemaining", -2},
                                       {"LastRun", lastRun}}));
    EXPECT_TRUE(run.logged("📊 [Major] Updated update status | available: false | version: "
                           "enrollment | daysRemaining: -2 | majorReleaseName: n/a"));
    EXPECT_TRUE(run.logged("ℹ️  [Major] Enrollment notifier shown (2 days remaining)"));
    EXPECT_TRUE(
        run.logged("ℹ️  [Major] Within enrollment grace period (2 days left) – quitting."));
    EXPECT_EQ(run.mac.log.entries().back(), "📅 [Major] Updated lastRun in plist: " + lastRun);
}

TEST(NudgeDateText, IsTheStartOfTheEnforcementDayInTheMacsZone) {
    // Berlin is still on UTC+1, so its midnight is 23:00Z the day before. 13:00 UTC is 06:00 in
    // Los Angeles, since US summer time began on 8 March 2026, so that day starts at 07:00Z.
    const Moment tenMarchAfternoon = sys_days{year{2026} / 3 / 10} + hours(13); // 14:00 in Berlin
    EXPECT_EQ(*nudgeDateText(tenMarchAfternoon, "Europe/Berlin"), "2026-03-09T23:00:00Z");
    EXPECT_EQ(*nudgeDateText(tenMarchAfternoon, "UTC"), "2026-03-10T00:00:00Z");
    EXPECT_EQ(*nudgeDateText(tenMarchAfternoon, "America/Los_Angeles"), "2026-03-10T07:00:00Z");
}

} // namespace
} // namespace veltrane::engine
