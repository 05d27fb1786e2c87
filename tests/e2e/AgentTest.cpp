#include "plist/Codec.hpp"
#include "settings/DefaultSettings.hpp"
#include "testkit/AgentUnderTest.hpp"
#include "testkit/DisplayUnderTest.hpp"
#include "testkit/MacPathsInTests.hpp"
#include "testkit/SettingsFiles.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <thread>

namespace veltrane::testing {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

const std::string notifierOpened = "✅ warmLaunchNotifier: opened /Applications/Veltrane.app/"
                                   "Contents/Resources/Veltrane Notifier.app";
const std::string firstLaunchAnchor =
    "📅 First launch: wrote initial LastScheduledRun anchor to suppress same-day engine run";
const std::string userAgent = "/Users/alice/Library/LaunchAgents/com.dorvik.veltrane.plist";

// Whether the lines hold the expected ones in their order, others between them.
bool holdsInOrder(const Lines& lines, const Lines& expected) {
    auto at = lines.begin();
    for (const auto& line : expected) {
        at = std::find(at, lines.end(), line);
        if (at == lines.end()) {
            return false;
        }
    }
    return true;
}

void writeSettings(const MacUnderTest& mac, bool enableLaunchAgent) {
    auto settings = settings::defaultSettings(plist::Date{0});
    settings.Main_Settings.front().enableVeltraneLaunchAgent = enableLaunchAgent;
    testing::writeSettings(
        mac.onHost("/Users/alice/Library/Preferences/com.dorvik.veltrane.settings.plist"),
        settings);
}

// Where the tests leave their screenshots, for a look at them.
std::filesystem::path screenshot(const std::string& name) {
    std::filesystem::create_directories(VELTRANE_SCREENSHOTS);
    return std::filesystem::path(VELTRANE_SCREENSHOTS) / (name + ".png");
}

TEST(Agent, StartsWhenNoKnownOptionIsGiven) {
    MacUnderTest mac;
    for (const auto& arguments :
         {Lines{}, Lines{"--check-for-update", "-psn_0_12345"}, Lines{"--HELP"}}) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        AgentUnderTest agent(mac, "", arguments);
        EXPECT_TRUE(agent.waitForLogLine(notifierOpened)) << agent.output();
        EXPECT_TRUE(agent.running());
    }
}

TEST(Agent, FirstLaunchOnATrayHost) {
    if (!DisplayUnderTest::available()) {
        GTEST_SKIP() << "needs Xvfb, trayer, xdotool and ImageMagick";
    }
    const DisplayUnderTest display;
    MacUnderTest mac;
    writeSettings(mac, true);
    AgentUnderTest agent(mac, display.name());
    ASSERT_TRUE(agent.waitForLogLine(firstLaunchAnchor)) << agent.output();
    // Nothing serves this Mac's feed.
    ASSERT_TRUE(agent.waitForLogLine("❌ Veltrane update check failed: the update feed cannot be "
                                     "reached: Failed to connect to 127.0.0.1 port 8443"))
        << ::testing::PrintToString(agent.logLines());
    EXPECT_TRUE(holdsInOrder(
        agent.logLines(),
        {"✅ Wrote Veltrane LaunchAgent plist to " + userAgent,
         "✅ Veltrane LaunchAgent bootstrapped",
         "📅 Scheduled anchor: setting LastScheduledRun to today @ 10:00", firstLaunchAnchor,
         notifierOpened, "ℹ️  Major mode disabled – skipping runOnce_Major",
         "ℹ️  Checking for Veltrane updates at https://127.0.0.1:8443/primary/appcast.xml"}))
        << ::testing::PrintToString(agent.logLines());
    EXPECT_NE(mac.file(mac_path::aliceRuntimePlist).value_or("").find("LastScheduledRun"),
              std::string::npos);
    EXPECT_TRUE(mac.file(userAgent).has_value());
    const auto calls = mac.file("/private/var/db/stand-ins/calls.log").value_or("");
    EXPECT_NE(calls.find(R"("tool":"/bin/launchctl","arguments":["bootstrap","gui/)" +
                         std::to_string(mac.userUid()) + "\",\"" + userAgent + "\"]"),
              std::string::npos)
        << calls;

    // After the silent check, the Terms of Service window.
    const auto terms = display.waitForWindow("Veltrane Terms of Service", 10s);
    ASSERT_FALSE(terms.empty());

    const auto before = screenshot("agent-first-launch");
    display.screenshot(before);
    const int tray = DisplayUnderTest::trayHeight;
    EXPECT_TRUE(DisplayUnderTest::drawsSomething(before, DisplayUnderTest::width - tray + 4, 4,
                                                 tray - 8, tray - 8));
    // The menu opens below the icon, beside the Terms of Service window.
    const int menuX = DisplayUnderTest::width - 160;
    EXPECT_FALSE(DisplayUnderTest::drawsSomething(before, menuX, tray + 8, 150, 60));
    display.click(display.trayIconX(), display.trayIconY());
    std::this_thread::sleep_for(1s);
    const auto menu = screenshot("agent-menu-on-first-launch");
    display.screenshot(menu);
    EXPECT_TRUE(DisplayUnderTest::drawsSomething(menu, menuX, tray + 8, 150, 60));

    display.pressKey(terms, "Escape");
    display.pressKey(terms, "Escape");
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(display.window("Veltrane Terms of Service"), "");
    EXPECT_TRUE(agent.running());
}

} // namespace
} // namespace veltrane::testing
