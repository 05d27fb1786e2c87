/*
 * Drives the settings window's Save button end to end through a harness that stands in for the
 * Mac, and checks what follows each outcome. The outcomes covered are a write that fails, a
 * LaunchAgent install that succeeds and ends with a delayed quit, an install that fails, and a
 * bootstrap that finishes after the window was reopened. Each test opens the window, edits it,
 * saves, and then reads what the harness recorded: the text printed to its output stream, the
 * processes run, the log lines, and its counts of posted checks and quits. The link test sorts the
 * recorded open commands because both are started without waiting.
 */
#include "agent/LinkAddresses.hpp"
#include "qtkit/SettingsWindowHarness.hpp"
#include "testkit/HeldStandIn.hpp"
#include "testkit/InProcessMac.hpp"
#include "testkit/MacWithStandIns.hpp"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <chrono>

namespace veltrane::settings_window {
namespace {

using testing::callByThisProcess;

// The per-user LaunchAgent plist that a save with the LaunchAgent switched on writes, and that it
// then hands to launchctl bootstrap.
const std::string userAgent = "/Users/alice/Library/LaunchAgents/com.dorvik.veltrane.plist";
// Logged when a save decides on the quit that comes a few tenths of a second later.
const std::string quittingForLaunchd =
    "🔄 Veltrane LaunchAgent enabled — quitting for clean handoff to launchd";

TEST(SettingsWindowSave, AFailedSaveKeepsTheWindowOpenWithItsEditsAndSaysWhy) {
    testing::SettingsWindowHarness<testing::InProcessMac> window;
    window.openDefaults();
    QTest::keyClicks(window.find<QLineEdit>("companyName"), " Labs");
    window.click(window.find<QCheckBox>("enableEnrollmentGracePeriod"));
    // Removing the preferences folder on the host side makes the plist write fail, so the save
    // takes its error path after the edits were made.
    std::filesystem::remove_all(window.mac.onHost("/Users/alice/Library/Preferences"));
    window.save();

    auto* alert = window.openDialog<QMessageBox>();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->parentWidget(), window.window()) << "a sheet on the window";
    EXPECT_EQ(alert->text(), "Could Not Save Settings");
    EXPECT_EQ(alert->icon(), QMessageBox::Critical);
    // The whole output is a single failure line, so nothing else, such as a success line, was
    // printed along with it.
    EXPECT_EQ(window.out.str(),
              "❌ Failed to save settings: " + alert->informativeText().toStdString() + "\n");
    EXPECT_TRUE(alert->informativeText().startsWith("cannot open the folder"));
    window.press(alert, "OK");
    EXPECT_TRUE(window.window()->isVisible());
    EXPECT_EQ(window.find<QLineEdit>("companyName")->text(), "Veltrane Labs");
    // Running the event loop lets any check that a successful save posts through the queue arrive
    // before the count is read; a count of zero then means the failed save posted none.
    QApplication::processEvents(); // a check the save would have queued
    EXPECT_EQ(window.posts, 0);
}

TEST(SettingsWindowSave, ASwitchedOnLaunchAgentIsInstalledAndTheApplicationQuitsForLaunchd) {
    testing::SettingsWindowHarness<testing::MacWithStandIns> window;
    window.openDefaults();
    window.click(window.find<QCheckBox>("enableVeltraneLaunchAgent"));
    window.click(window.find<QCheckBox>("enableEnrollmentGracePeriod"));
    // The time is taken before saving so that the check below can show the quit came at least 300
    // ms after the save began.
    const auto saved = std::chrono::steady_clock::now();
    window.save();
    EXPECT_FALSE(window.window()->isVisible());
    EXPECT_TRUE(std::filesystem::exists(window.mac.onHost(userAgent)));
    // Exactly one launchctl call is expected: bootstrap into the gui domain of the current user's
    // uid, with the plist path as its target.
    EXPECT_EQ(window.mac.calls(),
              (std::vector{callByThisProcess(
                  "/bin/launchctl",
                  {"bootstrap", "gui/" + std::to_string(window.mac.userUid()), userAgent})}));
    EXPECT_TRUE(window.mac.logged(quittingForLaunchd));
    // The quit is not immediate, so the test polls for it up to the harness's patience instead of
    // checking once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.quits == 1; }, testing::qtPatience));
    EXPECT_GE(std::chrono::steady_clock::now() - saved, std::chrono::milliseconds(300))
        << "a few tenths of a second later";
    EXPECT_EQ(window.posts, 1) << "one check, though the application quits";
    EXPECT_TRUE(window.saved().main().enableVeltraneLaunchAgent);
    EXPECT_EQ(window.openDialog<QMessageBox>(), nullptr);
}

TEST(SettingsWindowSave, ASaveThatEndsAfterTheWindowWasReopenedLeavesTheReopenedWindowOpen) {
    testing::SettingsWindowHarness<testing::MacWithStandIns> window;
    auto settings = settings::defaultSettings(plist::Date{800'000'000});
    settings.Main_Settings.front().enableVeltraneLaunchAgent = true;
    window.open(settings);
    // The LaunchAgent is missing, so the save installs it, and launchd takes it only once the
    // window has been reopened and typed in.
    testing::HeldStandIn launchctl(window.mac.root(), "launchctl");
    window.click(window.find<QPushButton>("saveSettings"));
    // The first recorded call shows the bootstrap has reached launchctl and is now blocked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.mac.calls().empty(); }, testing::qtPatience))
        << "the bootstrap started";
    // Closing and then opening with the saved settings gives a new session; the edit typed after
    // that must survive the old save's completion.
    window.window()->close();
    window.open(window.saved());
    QTest::keyClicks(window.find<QLineEdit>("companyName"), " Labs");

    launchctl.release();
    // Waiting for the worker threads ensures the held bootstrap has fully ended before its effects
    // on the window are checked.
    window.threads.finish();
    EXPECT_EQ(window.mac.calls().size(), 1U) << "the save's bootstrap ended";
    EXPECT_TRUE(window.window()->isVisible());
    EXPECT_EQ(window.find<QLineEdit>("companyName")->text(), "Veltrane Labs");
}

TEST(SettingsWindowSave, ALaunchAgentThatCannotBeInstalledIsShownAndTheApplicationKeepsRunning) {
    testing::SettingsWindowHarness<testing::MacWithStandIns> window;
    window.openDefaults();
    // Putting a plain file where the LaunchAgents folder should be makes writing the plist fail,
    // while the settings themselves still save.
    std::filesystem::remove_all(window.mac.onHost("/Users/alice/Library/LaunchAgents"));
    testing::writeFile(window.mac.onHost("/Users/alice/Library/LaunchAgents"), "in the way");
    window.click(window.find<QCheckBox>("enableVeltraneLaunchAgent"));
    window.save();
    auto* alert = window.openDialog<QMessageBox>();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), "Could Not Install the LaunchAgent");
    EXPECT_TRUE(alert->informativeText().startsWith("Failed to write Veltrane LaunchAgent plist: "))
        << alert->informativeText().toStdString();
    // The settings window has already closed after the save, so the alert is application modal
    // instead of a sheet on it.
    EXPECT_EQ(alert->windowModality(), Qt::ApplicationModal) << "the window is closed";
    window.press(alert, "OK");
    EXPECT_FALSE(window.mac.logged(quittingForLaunchd));
    EXPECT_EQ(window.quits, 0);
}

TEST(SettingsWindowSave, LinksOpenThroughTheMacsOpenCommand) {
    testing::SettingsWindowHarness<testing::MacWithStandIns> window;
    // A managed settings path makes the window read-only, but the links must still open.
    window.openDefaults("/Library/Managed Preferences/com.dorvik.veltrane.settings.plist");
    window.section("Nudge Settings");
    window.click(window.find<QPushButton>("openNudgeWiki"));
    window.section("Branding Settings");
    auto* caption = window.find<QLabel>("branding_notifierCaption");
    EXPECT_TRUE(caption->text().contains(QString::fromUtf8(agent::notifierProfileAddress.data())));
    // The signal is emitted directly with the address the caption links to, which is what clicking
    // that link in the label would do.
    emit caption->linkActivated(QString::fromUtf8(agent::notifierRebrandingAddress.data()));
    // Neither is waited for, so they may be recorded in either order.
    auto calls = window.mac.callsOnceThereAre(2);
    // Sorting by arguments gives the pair a fixed order, and the expected vector below is written
    // in that sorted order.
    std::ranges::sort(calls, {}, [](const auto& call) { return call.arguments; });
    EXPECT_EQ(
        calls,
        (std::vector{
            callByThisProcess("/usr/bin/open", {std::string(agent::notifierRebrandingAddress)}),
            callByThisProcess("/usr/bin/open", {std::string(agent::nudgeWikiAddress)})}));
}

} // namespace
} // namespace veltrane::settings_window
