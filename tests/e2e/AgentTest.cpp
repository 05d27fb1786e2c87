#include "e2e/ReminderDue.hpp"
#include "e2e/Screenshots.hpp"
#include "plist/Codec.hpp"
#include "settings/DefaultSettings.hpp"
#include "testkit/AccessibleControls.hpp"
#include "testkit/AgentUnderTest.hpp"
#include "testkit/ChildProcesses.hpp"
#include "testkit/DisplayUnderTest.hpp"
#include "testkit/MacPathsInTests.hpp"
#include "testkit/ServiceUnderTest.hpp"
#include "testkit/SettingsFiles.hpp"
#include "testkit/StandInCalls.hpp"
#include "testkit/UpdateInfoReplies.hpp"
#include "testkit/WaitUntil.hpp"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace veltrane::testing {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

const std::string notifierOpened = "✅ warmLaunchNotifier: opened /Applications/Veltrane.app/"
                                   "Contents/Resources/Veltrane Notifier.app";
const std::string firstLaunchAnchor =
    "📅 First launch: wrote initial LastScheduledRun anchor to suppress same-day engine run";
const std::string userAgent = "/Users/alice/Library/LaunchAgents/com.dorvik.veltrane.plist";

// alice's settings: the defaults after the change.
void writeSettings(const MacUnderTest& mac,
                   const std::function<void(settings::AppSettings&)>& change = {}) {
    writeDefaultSettings(
        mac.onHost("/Users/alice/Library/Preferences/com.dorvik.veltrane.settings.plist"), change);
}

// The agent's tray icon once the tray host has docked it; none after the tests' patience.
std::optional<ScreenBox> dockedIcon(const DisplayUnderTest& display) {
    std::optional<ScreenBox> icon;
    waitUntil(
        [&] {
            icon = display.trayIcon("Veltrane");
            return icon.has_value();
        },
        patience, 100ms);
    return icon;
}

TEST(Agent, StartsWhenNoKnownOptionIsGiven) {
    MacUnderTest mac;
    for (const auto& arguments :
         {Lines{}, Lines{"--check-for-update", "-psn_0_12345"}, Lines{"--HELP"}}) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        AgentUnderTest agent(mac, arguments);
        EXPECT_TRUE(agent.waitForLogLine(notifierOpened)) << agent.output();
        EXPECT_TRUE(agent.running());
    }
}

TEST(Agent, ADisplayThatCannotBeReachedIsToldLikeAMissingOne) {
    const std::string line = "❌ No display for the menu-bar agent in this session";
    MacUnderTest mac;
    const TemporaryFolder scratch;
    const auto home = scratch.path() / "home";
    std::filesystem::create_directories(home);
    const std::vector<std::string> session{"PATH=/usr/bin:/bin", "HOME=" + home.string()};
    // No server listens on this display.
    for (const auto& display : {Lines{}, Lines{"DISPLAY=:4242"}}) {
        SCOPED_TRACE(::testing::PrintToString(display));
        auto env = session;
        env.insert(env.end(), display.begin(), display.end());
        const auto log = mac.file("/private/var/log/com.dorvik.veltrane.log").value_or("");
        ChildProcess agent(
            {.argv = {mac.onHost("/Applications/Veltrane.app/Contents/MacOS/Veltrane").string()},
             .env = env,
             .output = scratch.path() / "output",
             .error = scratch.path() / "error"});
        EXPECT_EQ(agent.waitFor(patience), 1);
        EXPECT_NE(readText(scratch.path() / "error").find(line + "\n"), std::string::npos)
            << readText(scratch.path() / "error");
        EXPECT_EQ(
            mac.file("/private/var/log/com.dorvik.veltrane.log").value_or("").substr(log.size()),
            line + "\n");
    }
}

TEST(Agent, FirstLaunchOnATrayHost) {
    if (!DisplayUnderTest::available()) {
        GTEST_SKIP() << DisplayUnderTest::tools;
    }
    const DisplayUnderTest display;
    MacUnderTest mac;
    writeSettings(mac, [](settings::AppSettings& settings) {
        settings.Main_Settings.front().enableVeltraneLaunchAgent = true;
    });
    AgentUnderTest agent(mac, display);
    ASSERT_TRUE(agent.waitForLogLine(firstLaunchAnchor)) << agent.output();
    // Nothing serves this Mac's feed.
    ASSERT_TRUE(agent.waitForLogLine("❌ Veltrane update check failed: the update feed cannot be "
                                     "reached: Failed to connect to 127.0.0.1 port 8443"))
        << ::testing::PrintToString(agent.logLines());
    // The LaunchAgent is synced on the background, beside the launch's own steps.
    ASSERT_TRUE(agent.waitForLogLine("✅ Veltrane LaunchAgent bootstrapped"));
    EXPECT_TRUE(
        holdsInOrder(agent.logLines(), {"✅ Wrote Veltrane LaunchAgent plist to " + userAgent,
                                        "✅ Veltrane LaunchAgent bootstrapped"}))
        << ::testing::PrintToString(agent.logLines());
    EXPECT_TRUE(holdsInOrder(
        agent.logLines(),
        {"📅 Scheduled anchor: setting LastScheduledRun to today @ 10:00", firstLaunchAnchor,
         notifierOpened, "ℹ️  Major mode disabled – skipping runOnce_Major",
         "ℹ️  Checking for Veltrane updates at https://127.0.0.1:8443/primary/appcast.xml"}))
        << ::testing::PrintToString(agent.logLines());
    EXPECT_NE(mac.file(mac_path::aliceRuntimePlist).value_or("").find("LastScheduledRun"),
              std::string::npos);
    EXPECT_TRUE(mac.file(userAgent).has_value());
    EXPECT_TRUE(
        standInCalled(mac, {mac.userUid(),
                            "/bin/launchctl",
                            {"bootstrap", "gui/" + std::to_string(mac.userUid()), userAgent}}))
        << ::testing::PrintToString(standInCalls(mac));

    // After the silent check, the Terms of Service window.
    const auto terms = display.waitForWindow("Veltrane Terms of Service");
    ASSERT_FALSE(terms.empty());

    const auto icon = dockedIcon(display);
    ASSERT_TRUE(icon) << "the icon is docked";
    const auto before = screenshot("agent-first-launch");
    display.screenshot(before);
    EXPECT_TRUE(DisplayUnderTest::drawsSomething(before, *icon));
    // The menu opens below the icon.
    const auto menu = AccessibleControls(display).openMenu(*icon);
    ASSERT_TRUE(menu);
    EXPECT_GE(menu->box.y, icon->y + icon->height);
    const auto opened = screenshot("agent-menu-on-first-launch");
    display.screenshot(opened);
    EXPECT_TRUE(DisplayUnderTest::drawsSomething(opened, menu->box));
    EXPECT_NE(DisplayUnderTest::signature(opened, menu->box),
              DisplayUnderTest::signature(before, menu->box));

    display.pressKey(terms, "Escape");
    display.pressKey(terms, "Escape");
    EXPECT_TRUE(waitUntil([&] { return display.window("Veltrane Terms of Service").empty(); },
                          patience, 100ms));
    EXPECT_TRUE(agent.running());
}

// A person opening the application while launchd keeps the agent alive: the second agent ends at
// once with one line, before it loads the settings, starts a timer, warms the notifier or docks an
// icon. An agent started once the first was killed, which ran nothing of its own at its end, runs.
TEST(Agent, OneAgentRunsPerUser) {
    if (!DisplayUnderTest::available()) {
        GTEST_SKIP() << DisplayUnderTest::tools;
    }
    const std::string anotherRuns =
        "ℹ️  Another Veltrane agent runs for this user — this one ends";
    // The first agent's LaunchAgent sync, every 60 s.
    const std::string firstsSync =
        "ℹ️  Veltrane LaunchAgent plist not present — nothing to remove";
    const DisplayUnderTest display;
    MacUnderTest mac;
    writeSettings(mac, [](settings::AppSettings& settings) {
        settings.Main_Settings.front().termsOfServiceAgreed = true;
        settings.Main_Settings.front().enableEnrollmentGracePeriod = false;
    });
    AgentUnderTest first(mac, display);
    // Nothing serves this Mac: the launch's check ends at once.
    ASSERT_TRUE(first.waitForLogLine("❌ All ")) << ::testing::PrintToString(first.logLines());
    ASSERT_TRUE(first.waitForLogLine(firstsSync));
    ASSERT_TRUE(dockedIcon(display));
    const auto callsBefore = standInCalls(mac);

    {
        AgentUnderTest second(mac, display);
        EXPECT_EQ(second.waitForExit(patience), 0) << second.output();
        auto lines = second.logLines();
        std::erase(lines, firstsSync);
        EXPECT_EQ(lines, Lines{anotherRuns});
    }
    EXPECT_EQ(standInCalls(mac), callsBefore) << "the notifier is not warmed again";
    EXPECT_TRUE(first.running());

    EXPECT_EQ(first.kill(), -1);
    AgentUnderTest third(mac, display);
    EXPECT_TRUE(third.waitForLogLine(notifierOpened)) << ::testing::PrintToString(third.logLines());
    EXPECT_TRUE(dockedIcon(display));
    EXPECT_TRUE(third.running());
    EXPECT_EQ(std::ranges::count(third.logLines(), anotherRuns), 0);
}

// The agent ends while its check's reminder waits for the person: the dialog goes with it, as the
// person chose Quit, as launchd's bootout or a kill asks it to end (SIGTERM), and as a crash ends
// it (SIGKILL), when nothing of the agent's own runs. The next agent, as launchd or the person
// starts it, then shows its own reminder, and only that one is on the screen.
TEST(Agent, AReminderWaitingForThePersonEndsWithTheAgentHoweverItEnds) {
    if (!DisplayUnderTest::available()) {
        GTEST_SKIP() << DisplayUnderTest::tools;
    }
    const DisplayUnderTest display;
    const struct {
        const char* name;
        std::function<int(AgentUnderTest&)> end; // its exit status, -1 for a signal
        int status;
    } ways[] = {
        {"Quit from the menu",
         [&](AgentUnderTest& agent) {
             const AccessibleControls controls(display);
             const auto menu = controls.openTrayMenu("Veltrane");
             EXPECT_TRUE(menu) << "the menu opens while the reminder waits";
             EXPECT_EQ(menu ? controls.choose(*menu, "Quit") : "", "");
             return agent.waitForExit(patience).value_or(-2);
         },
         0},
        {"SIGTERM", [](AgentUnderTest& agent) { return agent.stop(); }, 0},
        {"SIGKILL", [](AgentUnderTest& agent) { return agent.kill(); }, -1},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        MacUnderTest mac;
        writeSettings(mac, ReminderDue::settings);
        const ReminderDue due(mac);
        {
            AgentUnderTest agent(mac, display);
            ASSERT_EQ(due.notifier.calls(1).size(), 1U)
                << ::testing::PrintToString(agent.logLines());
            EXPECT_EQ(way.end(agent), way.status) << agent.output();
            EXPECT_TRUE(waitUntil([&] { return due.notifier.waiting().empty(); }, patience, 100ms))
                << "the reminder outlived the agent";
        }
        AgentUnderTest next(mac, display);
        const auto calls = due.notifier.calls(2);
        ASSERT_EQ(calls.size(), 2U) << ::testing::PrintToString(next.logLines());
        EXPECT_EQ(due.notifier.waiting(), std::vector{calls[1]});
    }
}

// The tray icon's image once the launch's check has ended, before the Terms of Service are
// agreed: the check ends at once when no service answers, else up to date after the service's
// `delay`. The image is the one that holds still for three seconds, fifty steps of the wave, and
// with `expected` it is that one: after an up-to-date check the check mark shows first, for two
// seconds that a loaded machine may lengthen, and a fault would leave it there.
std::string iconAfterTheLaunchCheck(std::optional<std::chrono::milliseconds> delay,
                                    const std::string& name, const std::string& expected = "") {
    const DisplayUnderTest display;
    MacUnderTest mac({"--system-version", "15.1"});
    writeSettings(mac, [](settings::AppSettings& settings) {
        settings.Main_Settings.front().enableEnrollmentGracePeriod = false;
    });
    std::optional<ServiceUnderTest> service;
    if (delay) {
        service.emplace(mac.root());
        service->reply("primary",
                       updateInfoReply("15.1", releaseDateText(floor<std::chrono::days>(
                                                   std::chrono::system_clock::now()))),
                       200, *delay);
    }
    AgentUnderTest agent(mac, display);
    EXPECT_TRUE(
        agent.waitForLogLine(delay ? "Mac already has the latest macOS version." : "❌ All "))
        << ::testing::PrintToString(agent.logLines());
    const auto icon = dockedIcon(display);
    EXPECT_TRUE(icon) << "the icon is docked";
    if (!icon) {
        return "";
    }
    const auto png = screenshot(name);
    std::string image;
    auto since = std::chrono::steady_clock::now();
    EXPECT_TRUE(waitUntil(
        [&] {
            display.screenshot(png);
            const auto now = std::chrono::steady_clock::now();
            if (auto seen = DisplayUnderTest::signature(png, *icon); seen != image) {
                image = std::move(seen);
                since = now;
            }
            return now - since >= 3s && (expected.empty() || image == expected);
        },
        patience, 250ms))
        << "the icon holds still" << (expected.empty() ? "" : " on the image expected");
    EXPECT_TRUE(DisplayUnderTest::drawsSomething(png, *icon));
    return image;
}

TEST(Agent, ACheckThatOutlastsTheWelcomeWaveEndsOnTheWelcomeHand) {
    if (!DisplayUnderTest::available()) {
        GTEST_SKIP() << DisplayUnderTest::tools;
    }
    // A check that ends within the wave leaves the hand where the wave leaves it.
    const auto hand = iconAfterTheLaunchCheck(std::nullopt, "agent-icon-after-a-short-check");
    ASSERT_FALSE(hand.empty());
    EXPECT_EQ(iconAfterTheLaunchCheck(3s, "agent-icon-after-a-long-check", hand), hand);
}

// The width of the Managed Mode menu opened from the tray icon, whose widest item names the
// company.
int managedMenuWidth(const std::string& companyName, const std::string& name) {
    const DisplayUnderTest display;
    MacUnderTest mac;
    writeDefaultSettings(mac.onHost("/Library/Preferences/com.dorvik.veltrane.settings.plist"),
                         [&](settings::AppSettings& settings) {
                             auto& main = settings.Main_Settings.front();
                             main.companyName = companyName;
                             main.termsOfServiceAgreed = true;
                             main.enableEnrollmentGracePeriod = false;
                         });
    AgentUnderTest agent(mac, display);
    // Nothing serves this Mac: the launch's check ends at once, and the menu is attached again.
    EXPECT_TRUE(agent.waitForLogLine("❌ All ")) << ::testing::PrintToString(agent.logLines());
    const auto menu = AccessibleControls(display).openTrayMenu("Veltrane");
    EXPECT_TRUE(menu);
    if (!menu) {
        return 0;
    }
    display.screenshot(screenshot(name));
    EXPECT_TRUE(menu->item("Managed By: " + companyName))
        << ::testing::PrintToString(menu->items.size());
    return menu->box.width;
}

TEST(Agent, TheMenuShowsTheCompanyNameAsItStands) {
    if (!DisplayUnderTest::available()) {
        GTEST_SKIP() << DisplayUnderTest::tools;
    }
    // As a shortcut mark, the ampersand would take no room: the name drawn without it.
    const auto named =
        managedMenuWidth("Acme Widgets & Gadgets Worldwide", "agent-menu-managed-by");
    const auto shortcutMarkRemoved =
        managedMenuWidth("Acme Widgets  Gadgets Worldwide", "agent-menu-managed-by-without-mark");
    EXPECT_GT(shortcutMarkRemoved, 100);
    EXPECT_GT(named, shortcutMarkRemoved);
}

// The silent check's window raises itself while the person may be typing for another application:
// a Return there opens nothing. The feed's item with an image of /dev/zero in its version once
// made every launch die before the Terms of Service.
TEST(Agent, TheFirstLaunchsUpdateWindowOpensNothingOnAStrayReturn) {
    if (!DisplayUnderTest::available()) {
        GTEST_SKIP() << DisplayUnderTest::tools;
    }
    const DisplayUnderTest display;
    MacUnderTest mac;
    writeSettings(mac);
    const ServiceUnderTest service(mac.root());
    const auto item = [](const std::string& version, const std::string& shortVersion) {
        return "<item><veltrane:version>" + version + "</veltrane:version>" +
               "<veltrane:shortVersionString>" + shortVersion +
               "</veltrane:shortVersionString><veltrane:downloadLink>"
               "https://downloads.dorvik.com/Veltrane-" +
               version + ".pkg</veltrane:downloadLink></item>";
    };
    service.feed("primary",
                 "<rss version=\"2.0\" xmlns:veltrane=\"https://dorvik.com/xml-namespaces/"
                 "veltrane-feed\"><channel><title>Veltrane</title>" +
                     item("9.9", "9.9 &lt;img src=\"/dev/zero\"&gt;") + item("1.1.0", "1.1.0") +
                     "</channel></rss>");
    AgentUnderTest agent(mac, display);
    ASSERT_TRUE(agent.waitForLogLine("ℹ️  Veltrane 1.1.0 (1.1.0) is available: "))
        << ::testing::PrintToString(agent.logLines());
    const auto update = display.waitForWindow("Veltrane Update");
    ASSERT_FALSE(update.empty());
    ASSERT_FALSE(display.waitForWindow("Veltrane Terms of Service").empty());
    display.screenshot(screenshot("agent-first-launch-update"));
    display.pressKeys(update, "Return");
    EXPECT_TRUE(
        waitUntil([&] { return display.window("Veltrane Update").empty(); }, patience, 100ms));
    // Had the Return downloaded, the window would have started the opener before it closed: once
    // no process names the address, every call of it there was is recorded.
    const std::string downloads = "https://downloads.dorvik.com/";
    EXPECT_TRUE(processesNamingEnded(downloads));
    EXPECT_FALSE(anyMentions(standInCalls(mac), downloads))
        << ::testing::PrintToString(standInCalls(mac));
    EXPECT_TRUE(agent.running());
}

} // namespace
} // namespace veltrane::testing
