#include "agent/AppDelegate.hpp"

#include "plist/DateConversion.hpp"
#include "settings/DefaultSettings.hpp"
#include "testkit/FakeAgent.hpp"
#include "testkit/InProcessMac.hpp"
#include "testkit/MacPathsInTests.hpp"
#include "testkit/MacWithStandIns.hpp"
#include "testkit/UpdateInfoReplies.hpp"
#include "unit/agent/AgentFiles.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>

namespace veltrane::agent {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;
using Outcome = engine::SelfUpdateResult::Outcome;

const std::string settingsPlist = testing::agent_files::settingsPlist;
const std::string firstLaunchLine =
    "📅 First launch: wrote initial LastScheduledRun anchor to suppress same-day engine run";
const std::string nothingToRemove =
    "ℹ️  Veltrane LaunchAgent plist not present — nothing to remove";
const std::string timeoutLine = "⚠️ FirstLaunchUpdateChecker: the update check did not report "
                                "within 30.0 s — proceeding to the Terms of Service";

// The agent running as alice on ports the test drives, on a Mac of the in-process kind or one with
// the stand-in tools; its own update check answers at once with `outcome`.
template <class Mac> struct AgentOn {
    template <class... MacArguments>
    explicit AgentOn(MacArguments&&... arguments) : mac(std::forward<MacArguments>(arguments)...) {}

    void writeSettings(const std::function<void(settings::AppSettings&)>& change) {
        testing::writeDefaultSettings(mac.onHost(settingsPlist), change);
    }
    bool logged(std::string_view line) const {
        const auto entries = mac.log.entries();
        return std::ranges::find(entries, line) != entries.end();
    }
    // The schedule's timers and the first launch's delay, without the animations'.
    std::vector<std::chrono::milliseconds> timers() const {
        auto intervals = loop.timerIntervals();
        std::erase_if(intervals, [](auto interval) { return interval < 500ms; });
        return intervals;
    }
    // The menu's first line, which tells its state.
    std::string menuState() const { return view.menu ? view.menu->front().title : "detached"; }
    // Launches with settings that load: the LaunchAgent sync is the launch's first background job,
    // and runs here.
    void launch() {
        delegate.applicationDidFinishLaunching();
        ASSERT_FALSE(background.jobs.empty());
        background.runNext();
    }
    // Runs the background's jobs in order, each handing its result back to the main loop.
    void runBackground() {
        while (!background.jobs.empty()) {
            background.runNext();
            loop.advance();
        }
    }

    Mac mac;
    platform::Platform platform = mac.platform();
    testing::FakeAgentLoop loop;
    testing::FakeBackground background;
    testing::FakeStatusView view;
    testing::FakeWindows windows;
    NotificationCenter notifications;
    std::ostringstream output;
    Outcome outcome = Outcome::upToDate;
    AppDelegate delegate{
        platform, {loop, background, view, windows}, notifications, output, [this] {
            return engine::SelfUpdateResult{outcome, "1.0.0", std::nullopt, {}};
        }};
};
using Agent = AgentOn<testing::InProcessMac>;

TEST(AppDelegate, FirstLaunchOnAFreshMacEndsWithTheTermsOfServiceAfterTheSilentCheck) {
    Agent agent;
    agent.launch();
    const auto entries = agent.mac.log.entries();
    const Lines launch = {
        "✅ Wrote default user plist at " + settingsPlist,
        "📅 Scheduled anchor: setting LastScheduledRun to today @ 10:00", firstLaunchLine,
        // This Mac's bundle has no notifier.
        "⚠️ warmLaunchNotifier: could not resolve .app bundle from  — skipping",
        nothingToRemove, // from the background
    };
    auto at = entries.begin();
    for (const auto& line : launch) {
        at = std::find(at, entries.end(), line);
        ASSERT_NE(at, entries.end()) << line << "\nin " << ::testing::PrintToString(entries);
    }
    EXPECT_EQ(agent.menuState(), "Welcome: Please agree to Terms of Service");
    EXPECT_EQ(agent.timers(), (std::vector<std::chrono::milliseconds>{500ms, 60s, 60s}));

    // The launch's check: the spinner turns, then the run goes to the background.
    agent.loop.advance();
    ASSERT_EQ(agent.background.jobs.size(), 1U);
    EXPECT_EQ(agent.menuState(), "detached");
    agent.runBackground();
    EXPECT_EQ(agent.windows.shown, Lines{});

    agent.loop.advance(500ms);
    agent.runBackground();
    EXPECT_EQ(agent.windows.shown, Lines{"terms after update result"});
    agent.loop.advance(31s);
    EXPECT_FALSE(agent.logged(timeoutLine));
    EXPECT_EQ(agent.windows.shown, Lines{"terms after update result"});
}

TEST(AppDelegate, TheSilentCheckShowsAWindowOnlyForAnUpdateAndHandsOverAtMostOnce) {
    const std::string termsAfter = "terms after update result";
    const struct {
        const char* name;
        Outcome outcome;
        std::chrono::milliseconds answersAfter; // 0: never within the test
        Lines shown;
        bool timesOut;
    } cases[] = {
        {"up to date after 3 s", Outcome::upToDate, 3s, {termsAfter}, false},
        {"an update after 3 s",
         Outcome::updateAvailable,
         3s,
         {"unasked update result", termsAfter},
         false},
        {"a failure", Outcome::failed, 1s, {termsAfter}, false},
        {"no answer", Outcome::upToDate, 0ms, {termsAfter}, true},
        {"an answer after the time-out", Outcome::updateAvailable, 40s, {termsAfter}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Agent agent;
        agent.outcome = c.outcome;
        agent.launch();
        agent.loop.advance();
        agent.runBackground(); // the launch's check
        agent.loop.advance(500ms);
        ASSERT_EQ(agent.background.jobs.size(), 1U); // the silent check
        if (c.answersAfter > 0ms && c.answersAfter < 30s) {
            agent.loop.advance(c.answersAfter);
            agent.runBackground();
        }
        agent.loop.advance(31s);
        if (c.answersAfter >= 30s) {
            agent.runBackground();
        }
        agent.loop.advance(10s);
        EXPECT_EQ(agent.windows.shown, c.shown);
        EXPECT_EQ(agent.logged(timeoutLine), c.timesOut);
    }
}

TEST(AppDelegate, ACheckThatOutlastsTheWelcomeWaveEndsOnTheWelcomeHand) {
    const StatusImage hand{"hand.wave.fill", "Welcome", -10, true};
    for (const bool upToDate : {false, true}) {
        SCOPED_TRACE(upToDate);
        Agent agent;
        if (upToDate) {
            testing::writeFile(agent.mac.onHost(testing::mac_path::aliceRuntimePlist),
                               plist::writeXml(plist::Value(plist::Dictionary{
                                   {"updateAvailable", false}, {"updateVersion", "none"}})));
        }
        agent.launch();
        agent.loop.advance(3s); // the wave ends while the launch's check runs
        ASSERT_FALSE(agent.background.jobs.empty());
        EXPECT_EQ(agent.view.buttons.back().image->symbol, "arrow.clockwise");
        agent.background.runNext();
        agent.loop.advance();
        if (upToDate) {
            EXPECT_EQ(agent.view.buttons.back().image->symbol, "checkmark.circle.fill");
            agent.loop.advance(2s);
        }
        EXPECT_EQ(agent.view.buttons.back(), (StatusButtonState{hand, "", Tint::none}));
        EXPECT_EQ(agent.menuState(), "Welcome: Please agree to Terms of Service");
    }
}

// launchctl may take its whole time limit; the menu must not wait for it.
TEST(AppDelegate, TheLaunchAgentSyncRunsOnTheBackgroundAndIsNotDoubled) {
    Agent agent;
    agent.writeSettings(
        [](settings::AppSettings& s) { s.Main_Settings.front().termsOfServiceAgreed = true; });
    agent.delegate.applicationDidFinishLaunching();
    EXPECT_FALSE(agent.logged(nothingToRemove));
    EXPECT_EQ(agent.menuState(), "macOS is Up to Date.");
    ASSERT_EQ(agent.background.jobs.size(), 1U);

    agent.loop.advance(60s);                     // the timer fires while the first sync still waits
    ASSERT_EQ(agent.background.jobs.size(), 2U); // the sync and the launch's check
    agent.runBackground();
    EXPECT_EQ(std::ranges::count(agent.mac.log.entries(), nothingToRemove), 1);

    agent.loop.advance(60s);
    agent.runBackground();
    EXPECT_EQ(std::ranges::count(agent.mac.log.entries(), nothingToRemove), 2);
}

TEST(AppDelegate, NoFirstLaunchPathOnceAgreedOrWhenTheSettingsDoNotDecode) {
    Agent agreed;
    agreed.writeSettings(
        [](settings::AppSettings& s) { s.Main_Settings.front().termsOfServiceAgreed = true; });
    agreed.launch();
    EXPECT_EQ(agreed.timers(), (std::vector<std::chrono::milliseconds>{60s, 60s}));
    EXPECT_EQ(agreed.menuState(), "macOS is Up to Date.");

    Agent broken;
    testing::writeFile(broken.mac.onHost(settingsPlist), "not a plist");
    broken.delegate.applicationDidFinishLaunching();
    EXPECT_EQ(broken.timers(), (std::vector<std::chrono::milliseconds>{600s}));
    EXPECT_EQ(broken.menuState(), "⚠️ Plist decode error: " + settingsPlist);
    broken.loop.advance(40s);
    EXPECT_EQ(broken.windows.shown, Lines{});
}

TEST(AppDelegate, ARetryEvery600SecondsResumesTheScheduleOnceTheFileDecodes) {
    Agent agent;
    testing::writeFile(agent.mac.onHost(settingsPlist), "not a plist");
    agent.delegate.applicationDidFinishLaunching();
    agent.loop.advance(600s);
    const auto entries = agent.mac.log.entries();
    EXPECT_EQ(
        std::ranges::count(entries, "🔁 Starting corrupt-plist retry timer (10-minute interval)"),
        1);
    EXPECT_EQ(std::ranges::count(entries, "❌ Plist found at " + settingsPlist +
                                              " but failed to decode — scheduling suspended."),
              2);
    EXPECT_TRUE(agent.background.jobs.empty());

    agent.writeSettings({});
    agent.mac.log.clear();
    agent.loop.advance(600s);
    EXPECT_TRUE(agent.logged("🔁 Corrupt-plist retry: re-attempting loadSettingsAndSchedule()"));
    EXPECT_TRUE(agent.logged("✅ Corrupt-plist retry succeeded — normal scheduling resumed"));
    EXPECT_EQ(agent.timers(), (std::vector<std::chrono::milliseconds>{60s, 60s}));
    ASSERT_EQ(agent.background.jobs.size(), 2U); // the LaunchAgent sync and the launch-time check
    agent.background.runNext();
    EXPECT_TRUE(agent.logged(nothingToRemove));
    EXPECT_TRUE(std::holds_alternative<plist_status::Ok>(agent.delegate.plistStatus()));
}

TEST(AppDelegate, HeldScheduledWorkStartsNothingUntilItIsLetGo) {
    // A decode retry, the daily rule, the LaunchAgent sync and the run after a save, which then
    // starts.
    Agent agent;
    testing::writeFile(agent.mac.onHost(settingsPlist), "not a plist");
    agent.delegate.applicationDidFinishLaunching();
    agent.delegate.holdScheduledWork(true);
    agent.writeSettings([](settings::AppSettings&) {});
    agent.mac.log.clear();
    agent.loop.advance(600s);
    EXPECT_FALSE(agent.logged("🔁 Corrupt-plist retry: re-attempting loadSettingsAndSchedule()"));

    agent.delegate.holdScheduledWork(false);
    agent.loop.advance(600s);
    EXPECT_TRUE(agent.logged("✅ Corrupt-plist retry succeeded — normal scheduling resumed"));
    agent.runBackground();
    agent.loop.advance(60s);
    agent.runBackground();

    agent.delegate.holdScheduledWork(true);
    std::filesystem::remove(agent.mac.onHost(settingsPlist));
    agent.notifications.post(triggerRunOnceAfterSettingsSave);
    agent.loop.advance(180s);
    EXPECT_FALSE(std::filesystem::exists(agent.mac.onHost(settingsPlist)));
    EXPECT_TRUE(agent.background.jobs.empty());

    agent.delegate.holdScheduledWork(false);
    EXPECT_TRUE(std::filesystem::exists(agent.mac.onHost(settingsPlist)))
        << "the post-save run's load";
    agent.loop.advance();
    ASSERT_EQ(agent.background.jobs.size(), 1U) << "the post-save run";
    agent.runBackground();
    agent.loop.advance(60s);
    EXPECT_FALSE(agent.background.jobs.empty()) << "the LaunchAgent's sync";
}

// A Save that switched the grace period off while the uninstaller's prompt was up, then a Cancel:
// the check the Save asked for comes once the prompt has gone.
TEST(AppDelegate, ARunAskedForDuringTheHoldStartsWhenItEndsWithNothingRemoved) {
    const std::string goesOn = "▶️  The uninstaller removed nothing — scheduled work goes on";
    for (const bool checkRunning : {false, true}) {
        SCOPED_TRACE(checkRunning ? "behind the launch's check" : "with no check running");
        Agent agent;
        agent.launch();
        agent.loop.advance();
        ASSERT_EQ(agent.background.jobs.size(), 1U); // the launch's check
        if (!checkRunning) {
            agent.runBackground();
        }
        agent.delegate.holdScheduledWork(true);
        agent.notifications.post(triggerRunOnceAfterSettingsSave);
        agent.runBackground();
        agent.loop.advance(180s);
        agent.runBackground();
        EXPECT_TRUE(agent.background.jobs.empty());
        EXPECT_TRUE(agent.logged(
            "⏸️  Scheduled work is held — the update check starts once it goes on"));

        agent.mac.log.clear();
        agent.delegate.holdScheduledWork(false);
        agent.loop.advance();
        ASSERT_EQ(agent.background.jobs.size(), 1U) << "the post-save run";
        EXPECT_EQ(agent.mac.log.entries().front(), goesOn);
        agent.runBackground();
        EXPECT_TRUE(agent.logged("ℹ️  Major mode disabled – skipping runOnce_Major"))
            << ::testing::PrintToString(agent.mac.log.entries());
    }
}

// While a check runs the status menu is detached: a hung tool would leave the person without a
// menu and refuse every later check. On a Mac whose ToolTimeLimit is 1 s for softwareupdate alone
// (the check's other tools keep their limits on a busy machine), the launch's check hangs on the
// softwareupdate --list that verifies an update past its deadline.
TEST(AppDelegate, ACheckWithAHungToolEndsAtItsLimitGivesTheMenuBackAndLetsTheNextOneStart) {
    AgentOn<testing::MacWithStandIns> agent(
        testing::RunAs::User,
        std::vector<std::string>{"--system-version", "15.1", "--tool-time-limit", "1",
                                 "--time-limited-tool", "/usr/sbin/softwareupdate"});
    agent.writeSettings([](settings::AppSettings& s) {
        s.Main_Settings.front().termsOfServiceAgreed = true;
        s.Main_Settings.front().enableEnrollmentGracePeriod = false;
    });
    const std::chrono::sys_days released{std::chrono::year{2026} / 6 / 1};
    testing::serviceNames(agent.mac.http, "15.2", released);
    agent.mac.delay("softwareupdate", "--list", 600s);
    agent.launch();
    agent.loop.advance();
    ASSERT_EQ(agent.background.jobs.size(), 1U);
    ASSERT_EQ(agent.menuState(), "detached");
    agent.runBackground();
    EXPECT_TRUE(agent.logged("⏱️  Time limit ended softwareupdate --list: "
                             "/usr/sbin/softwareupdate did not end within 1 s and was stopped"));
    EXPECT_NE(agent.menuState(), "detached");

    agent.delegate.perform(MenuAction::runNow);
    agent.loop.advance();
    EXPECT_EQ(agent.background.jobs.size(), 1U) << "the next check";
}

TEST(AppDelegate, AValidAnchorIsKeptAndTheAgreementReloadsTheSettings) {
    Agent agent;
    agent.writeSettings({});
    testing::writeFile(agent.mac.onHost(testing::mac_path::aliceRuntimePlist),
                       plist::writeXml(plist::Value(plist::Dictionary{
                           {"LastScheduledRun", std::string("2026-07-02T06:00:00Z")}})));
    agent.launch();
    EXPECT_FALSE(agent.logged(firstLaunchLine));

    // Settings that cannot be loaded keep the ones loaded before; the menu is rebuilt all the same.
    agent.writeSettings(
        [](settings::AppSettings& s) { s.Main_Settings.front().termsOfServiceAgreed = true; });
    agent.notifications.post(termsOfServiceAgreed);
    EXPECT_EQ(agent.menuState(), "macOS is Up to Date.");
    testing::writeFile(agent.mac.onHost(settingsPlist), "not a plist");
    agent.view.menu.reset();
    agent.notifications.post(termsOfServiceAgreed);
    EXPECT_EQ(agent.menuState(), "macOS is Up to Date.");
    EXPECT_TRUE(agent.delegate.loadedSettings()->settings.main().termsOfServiceAgreed);
}

TEST(AppDelegate, TheFirstLaunchLineFollowsOnlyAnAnchorThatWasWritten) {
    Agent agent;
    agent.writeSettings({});
    // A folder in the file's place: the anchor cannot be written.
    std::filesystem::create_directories(
        agent.mac.onHost(testing::mac_path::aliceRuntimePlist + "/taken"));
    agent.launch();
    const auto entries = agent.mac.log.entries();
    EXPECT_EQ(std::ranges::count_if(entries,
                                    [](const std::string& line) {
                                        return line.find("Failed to write LastScheduledRun") !=
                                               std::string::npos;
                                    }),
              1)
        << ::testing::PrintToString(entries);
    EXPECT_FALSE(agent.logged(firstLaunchLine));
}

TEST(AppDelegate, MenuActionsReachTheirWindowsAndTheScheduler) {
    Agent agent;
    agent.launch();
    agent.loop.advance();
    agent.runBackground();
    for (const auto action : {MenuAction::openAbout, MenuAction::openTermsOfService,
                              MenuAction::openSettings, MenuAction::quit}) {
        agent.delegate.perform(action);
    }
    EXPECT_EQ(agent.windows.shown, (Lines{"about", "terms", "settings", "quit"}));
    agent.delegate.perform(MenuAction::runNow);
    agent.loop.advance();
    EXPECT_EQ(agent.background.jobs.size(), 1U);

    std::filesystem::remove(agent.mac.onHost(settingsPlist));
    std::filesystem::remove_all(agent.mac.onHost("/Users/alice/Library/Preferences"));
    agent.delegate.perform(MenuAction::openSettings);
    EXPECT_EQ(agent.mac.log.entries().back(), "❌ Settings plist not found; cannot open window.");
}

} // namespace
} // namespace veltrane::agent
