/*
 * Drives the tool tabs of the real Settings window through SettingsWindowHarness, on a Mac whose
 * tool calls and log are recorded. The tests check which buttons a non-user settings file
 * disables, and that each button reaches its action through its panel, alert and finishing
 * condition. They also cover a held pkgbuild, which must leave the window live and end with a
 * timeout alert, confirmed and cancelled resets, and uninstaller runs beside a running agent. The
 * harness counters posts, quits and updateChecks, the Mac's recorded calls and its log are the
 * shared state every check reads. Any button is pressed only after its sidebar section is shown.
 */
#include "tools/tabs/ToolTabs.hpp"

#include "agent/AppDelegate.hpp"
#include "agent/LinkAddresses.hpp"
#include "qtkit/SettingsWindowHarness.hpp"
#include "testkit/FakeAgent.hpp"
#include "testkit/HeldStandIn.hpp"
#include "testkit/MacPathsInTests.hpp"
#include "testkit/MacWithStandIns.hpp"

#include <QLabel>
#include <chrono>
#include <functional>

namespace veltrane::tools::tabs {
namespace {

using testing::callByThisProcess;
using testing::MacWithStandIns;
using testing::userSettings;

// The desktop folder on the test Mac. The fixture creates it on the host so that every save panel
// can target a folder that exists.
const std::string desktop = "/Users/alice/Desktop";

// Runs the main loop until the condition holds, for at most the tests' patience.
bool waitFor(const std::function<bool()>& condition) {
    // Returns false once the patience runs out; callers wrap it in ASSERT or EXPECT so that a
    // timeout fails the test.
    return QTest::qWaitFor(condition, testing::qtPatience);
}

// The sidebar's sections that hold the tool tabs.
const char* const toolSections[] = {"Export Settings", "Command Line", "Extras", "Help"};

// Keyed by object name, so two buttons with one name keep only the last one's state.
std::map<std::string, bool> buttonStates(QWidget* tab) {
    std::map<std::string, bool> states;
    for (const auto* each : tab->findChildren<QPushButton*>()) {
        states[each->objectName().toStdString()] = each->isEnabled();
    }
    return states;
}

// The tool tabs in the real Settings window, on a Mac with the stand-in tools.
class ToolTabsTest : public ::testing::Test {
protected:
    // The window member is built before this body runs, so window.mac already exists when the
    // folder is created.
    ToolTabsTest() { std::filesystem::create_directories(window.mac.onHost(desktop)); }

    // Presents a settings file whose company name a reset puts back.
    void open(const std::string& path = userSettings) {
        // The company name differs from the default, so a reset that writes the defaults shows up
        // as "Veltrane" in place of "Before Reset".
        auto settings = settings::defaultSettings(plist::Date{800000000});
        settings.Main_Settings.front().companyName = "Before Reset";
        window.open(settings, path);
    }
    // Shows the sidebar's section of that title and presses its button.
    void press(const char* section, const char* action) {
        window.section(section);
        auto* button = window.find<QPushButton>(action);
        // An ASSERT in a void helper returns only from press, not from the test; the click is
        // skipped when no button was found.
        ASSERT_NE(button, nullptr);
        window.click(button);
    }
    // The alert shown, dismissed with its one button; empty when none came.
    std::string dismissAlert() {
        auto* alert = window.dialogOnceShown<QMessageBox>("alert");
        if (alert == nullptr) {
            ADD_FAILURE() << "no alert";
            return {};
        }
        // These three checks describe the alert as a window-modal sheet with a single button,
        // which the next lines click.
        EXPECT_EQ(alert->parentWidget(), window.window()) << "a sheet on the window";
        EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
        EXPECT_EQ(alert->buttons().size(), 1);
        // Its texts name paths and errors: shown as they stand.
        for (const auto* label : alert->findChildren<QLabel*>()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        }
        const auto text = alert->text().toStdString();
        window.click(alert->buttons().front());
        return text;
    }

    // Built with makeToolTabs, so the sidebar holds the real tool tabs and not an empty set.
    testing::SettingsWindowHarness<MacWithStandIns> window{makeToolTabs};
};

TEST_F(ToolTabsTest, ManagedModeDisablesExactlyTheTwoExportsAndReset) {
    const std::set<std::string> gated = {"exportSettings", "exportAsPKG",
                                         "resetVeltraneSettingsTapped"};
    // Only the user's file is editable. For the managed-preferences path and the system path, the
    // three gated actions must be disabled and the other eleven must stay enabled.
    for (const auto& file :
         {userSettings,
          std::string("/Library/Managed Preferences/com.dorvik.veltrane.settings.plist"),
          std::string(settings::systemSettingsPath)}) {
        SCOPED_TRACE(file);
        open(file);
        const bool editable = file == userSettings;
        std::map<std::string, bool> states;
        for (const auto* section : toolSections) {
            // std::map::merge keeps an existing key, so a name already seen in an earlier section
            // keeps that earlier state.
            states.merge(buttonStates(window.section(section)));
        }
        std::map<std::string, bool> expected;
        for (const auto* action :
             {"exportSettings", "exportAsPKG", "installNotificationsProfile",
              "exportNotificationsProfile", "exportVeltraneProfile", "generateLaunchAgentPKG",
              "generateHeadlessLaunchAgentPKG", "exportMDMScripts", "clearNudge",
              "checkForAppUpdates", "openVeltraneDocumentation", "resetVeltraneSettingsTapped",
              "launchVeltraneUninstaller", "openSupportEmail"}) {
            // For example, on the managed file exportSettings gives false || true is false… more
            // exactly editable is false and the action is gated, so the expected state is
            // disabled, while clearNudge expects enabled.
            expected[action] = editable || !gated.contains(action);
        }
        // Whole-map equality, so a missing button, an extra button or a wrong state all fail.
        EXPECT_EQ(states, expected);
    }
}

TEST_F(ToolTabsTest, EveryButtonReachesItsAction) {
    open();
    // Returns a condition rather than a result, capturing path by value so it is checked later,
    // inside waitFor.
    const auto exists = [&](const std::string& path) {
        return [this, path] { return std::filesystem::exists(window.mac.onHost(path)); };
    };
    // The condition holds once a recorded call to /usr/bin/open with that address came from this
    // process.
    const auto opened = [&](std::string_view address) {
        return [this, address] {
            const auto calls = window.mac.calls();
            return std::ranges::find(calls,
                                     callByThisProcess("/usr/bin/open", {std::string(address)})) !=
                   calls.end();
        };
    };
    const struct {
        const char* action;
        const char* section;
        // Absent for actions that show no panel; otherwise the title the panel must carry and the
        // path typed into it.
        std::optional<std::pair<QString, std::string>> panel; // title, Mac path chosen
        // Empty when the action shows no alert; its done condition is then waited on directly.
        std::string alert;
        std::function<bool()> done;
    } cases[] = {
        {"exportSettings", "Export Settings",
         std::pair{"Export Settings", desktop + "/exported.plist"}, "Export Successful",
         exists(desktop + "/exported.plist")},
        {"exportAsPKG", "Export Settings",
         std::pair{"Export as Installer Package", desktop + "/Settings.pkg"}, "Export Successful",
         exists(desktop + "/Settings.pkg")},
        {"generateLaunchAgentPKG", "Extras",
         std::pair{"Generate Launch Agent Package", desktop + "/Agent.pkg"}, "Export Successful",
         exists(desktop + "/Agent.pkg")},
        {"generateHeadlessLaunchAgentPKG", "Extras",
         std::pair{"Generate Headless Launch Agent Package", desktop + "/Headless.pkg"},
         "Export Successful", exists(desktop + "/Headless.pkg")},
        {"exportVeltraneProfile", "Extras",
         std::pair{"Export Veltrane Profile", desktop + "/Full.mobileconfig"}, "Export Successful",
         exists(desktop + "/Full.mobileconfig")},
        {"exportNotificationsProfile", "Extras",
         std::pair{"Export Notifications Profile", desktop + "/Notifications.mobileconfig"},
         "Export Successful", exists(desktop + "/Notifications.mobileconfig")},
        {"exportMDMScripts", "Extras", std::pair{"Choose Export Location", desktop},
         "Export Successful", exists(desktop + "/Veltrane MDM Scripts/Scripts")},
        {"installNotificationsProfile", "Extras", std::nullopt, "",
         [&] { return window.mac.logged("✅ Notifications profile opened for installation"); }},
        {"clearNudge", "Help", std::nullopt, "Nudge Cleared",
         [&] { return window.mac.logged("✅ Nudge cleared via Clear Nudge button"); }},
        {"checkForAppUpdates", "Help", std::nullopt, "", [&] { return window.updateChecks == 1; }},
        {"openVeltraneDocumentation", "Help", std::nullopt, "",
         opened(agent::documentationAddress)},
        {"openSupportEmail", "Help", std::nullopt, "", opened(agent::supportMailAddress)},
        {"launchVeltraneUninstaller", "Help", std::nullopt, "",
         [&] {
             // It ends once the script has removed it.
             return window.mac.logged("✅ Veltrane Uninstaller script completed successfully") &&
                    window.quits == 1;
         }},
    };
    // All rows run in order on one open window; the uninstaller row is last and needs quits to
    // reach 1.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.action);
        press(row.section, row.action);
        if (row.panel) {
            // Paths are mapped onto the host before typing, because the panel works on this
            // machine's file system.
            window.choose(window.mac.onHost(row.panel->second), row.panel->first);
        }
        if (row.alert.empty()) {
            ASSERT_TRUE(waitFor(row.done));
            // By the time done holds, any alert would already have been queued, so none open means
            // none was shown.
            EXPECT_EQ(window.openDialog<QMessageBox>(), nullptr); // it would be queued by now
        } else {
            EXPECT_EQ(dismissAlert(), row.alert);
            EXPECT_TRUE(waitFor(row.done));
        }
    }
}

// Counts the paints of a widget.
class Paints : public QObject {
public:
    // Counts paint events only from the moment of construction; returning false lets the widget
    // still paint.
    explicit Paints(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// While pkgbuild hangs (the test holds it), the window repaints and a rebuilt tab holds its
// button too; let go, the export ends. One that hangs past its limit, lowered to a second, is
// stopped, and the alert says so.
TEST_F(ToolTabsTest, AHangingPkgbuildLeavesTheWindowLiveAndEndsWithATimeOutAlert) {
    // Saves a first export, held and then let go, which ends with success. Then, with the limit
    // lowered to a second, it starts a second export that is never let go and must time out.
    open();
    // The export of the launch agent's package to alice's desktop; the tab's button.
    const auto startTheExport = [&] {
        press("Extras", "generateLaunchAgentPKG");
        window.choose(window.mac.onHost(desktop + "/Agent.pkg"), "Generate Launch Agent Package");
        return window.find<QPushButton>("generateLaunchAgentPKG");
    };
    {
        // pkgbuild's run does not end while this object lives; leaving the block lets it go.
        const testing::HeldStandIn pkgbuild(window.mac.root(), "pkgbuild");
        auto* generate = startTheExport();
        // The first recorded call shows that pkgbuild has started, so the button must now be
        // disabled.
        ASSERT_TRUE(waitFor([&] { return !window.mac.calls().empty(); })) << "pkgbuild started";
        EXPECT_FALSE(generate->isEnabled()) << "while pkgbuild runs";

        Paints paints(window.window());
        window.window()->update();
        // A repaint while the tool runs shows that the main loop is not blocked by the export.
        EXPECT_TRUE(waitFor([&] { return paints.count > 0; })) << "the window repaints";
        EXPECT_TRUE(window.threads.busy()) << "pkgbuild still runs";
        // Shown again after another section, the tab is built anew: its new button is held too.
        window.section("Main Settings");
        window.section("Extras");
        // Switching sections rebuilds the tab, so the old pointer is stale and the button must be
        // looked up again.
        generate = window.find<QPushButton>("generateLaunchAgentPKG");
        EXPECT_FALSE(generate->isEnabled()) << "on the rebuilt tab while pkgbuild runs";
        EXPECT_EQ(window.openDialog<QMessageBox>("alert"), nullptr) << "while pkgbuild is held";
    }
    EXPECT_EQ(dismissAlert(), "Export Successful");

    // Removed so that the final check, that no package exists, concerns only the run that timed
    // out.
    std::filesystem::remove(window.mac.onHost(desktop + "/Agent.pkg"));
    // The alert's "1 s" comes from this lowered limit.
    window.limits.lower(std::chrono::seconds(1));
    // Never let go: only the limit ends it.
    const testing::HeldStandIn pkgbuild(window.mac.root(), "pkgbuild");
    auto* generate = startTheExport();
    auto* alert = window.dialogOnceShown<QMessageBox>("alert");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text().toStdString(), "Export Failed");
    EXPECT_EQ(alert->informativeText().toStdString(),
              "/usr/bin/pkgbuild did not end within 1 s and was stopped");
    window.click(alert->buttons().front());
    // The button comes back only after the failed run is over and its alert is dismissed.
    EXPECT_TRUE(waitFor([&] { return generate->isEnabled(); }));
    EXPECT_FALSE(std::filesystem::exists(window.mac.onHost(desktop + "/Agent.pkg")));
}

TEST_F(ToolTabsTest, AConfirmedResetWritesTheDefaultsRelaunchesAndQuitsAfterAFewTenthsOfASecond) {
    open();
    press("Help", "resetVeltraneSettingsTapped");
    auto* question = window.dialogOnceShown<QMessageBox>("confirmation");
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text().toStdString(), "Reset Veltrane Settings?");
    EXPECT_EQ(question->parentWidget(), window.window()) << "a sheet on the window";
    // Taken before Reset is pressed, so the final check measures from the confirmation to the
    // quit.
    const auto started = std::chrono::steady_clock::now();
    window.press(question, "Reset");
    // Read afresh from the file: the company name must be back to the default.
    auto reset = settings::AppSettingsLoader(window.platform).decodeSettingsPlist(userSettings);
    ASSERT_TRUE(std::holds_alternative<settings::LoadedSettings>(reset));
    EXPECT_EQ(std::get<settings::LoadedSettings>(reset).settings.main().companyName, "Veltrane");
    EXPECT_TRUE(window.mac.logged("✅ Relaunch script started — will reopen in 3s"));
    // One post of the expected name, which the harness checks.
    ASSERT_TRUE(waitFor([&] { return window.posts > 0; })) << "once the LaunchAgent is gone";
    EXPECT_EQ(window.posts, 1);
    EXPECT_FALSE(window.window()->isVisible());
    ASSERT_TRUE(waitFor([&] { return window.quits == 1; }));
    // At least 300 ms must pass between pressing Reset and quitting.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300));
}

TEST_F(ToolTabsTest, ACancelledResetChangesNothing) {
    open();
    // A snapshot of the file's text, so that any write at all, even of the same values, would be
    // seen.
    const auto before = testing::readText(window.mac.onHost(userSettings));
    press("Help", "resetVeltraneSettingsTapped");
    auto* question = window.dialogOnceShown<QMessageBox>("confirmation");
    ASSERT_NE(question, nullptr);
    window.press(question, "Cancel");
    // Lets any background work end before the checks, so that a late write, post or quit would not
    // be missed.
    window.threads.finish(); // a reset's removal of the LaunchAgent, and what it posts back
    EXPECT_EQ(testing::readText(window.mac.onHost(userSettings)), before);
    EXPECT_EQ(window.posts, 0);
    EXPECT_EQ(window.quits, 0);
    EXPECT_TRUE(window.window()->isVisible());
    EXPECT_FALSE(window.mac.logged("✅ Relaunch script started — will reopen in 3s"));
}

// The real agent beside the window, on the window's Mac: its main loop on the test's own time,
// its background keeping the jobs it is given, and its hold of scheduled work lent to the window.
struct AgentBeside {
    // delegate is declared last, so loop, background, view, windows, notifications and output are
    // all built before it receives them.
    explicit AgentBeside(testing::SettingsWindowHarness<MacWithStandIns>& window)
        : delegate(window.platform, {loop, background, view, windows}, notifications, output, [] {
              return engine::SelfUpdateResult{{}, "1.0.0", std::nullopt, {}};
          }) {
        // The window's hold requests now reach the agent, which is what keeps the agent idle while
        // the uninstaller runs.
        window.holdScheduledWork = [this](bool held) { delegate.holdScheduledWork(held); };
        delegate.applicationDidFinishLaunching();
        background.runNext();                  // the launch's LaunchAgent sync
        loop.advance(std::chrono::seconds(1)); // the launch's own run and first check
    }
    testing::FakeAgentLoop loop;
    testing::FakeBackground background;
    testing::FakeStatusView view;
    testing::FakeWindows windows;
    agent::NotificationCenter notifications;
    std::ostringstream output;
    agent::AppDelegate delegate;
};

TEST_F(ToolTabsTest, WhileAFailedRunsAlertWaitsTheAgentBringsBackNothingTheScriptRemoved) {
    open();
    AgentBeside agent(window);
    const auto& state = testing::mac_path::aliceRuntimePlist;
    // The script removed these, then failed on the bundle.
    for (const auto& file : {userSettings, state}) {
        std::filesystem::remove(window.mac.onHost(file));
    }
    // osascript answers with exit status 1 and this error text, so the uninstaller run fails after
    // the files are already gone.
    window.mac.answer("osascript", "-e", "",
                      "0:1: execution error: Veltrane Uninstaller: could not remove "
                      "/Applications/Veltrane.app (1)\n",
                      1);
    // The job count before the run, to show that nothing new was queued while the alert is open.
    const auto jobs = agent.background.jobs.size();

    press("Help", "launchVeltraneUninstaller");
    auto* alert = window.dialogOnceShown<QMessageBox>("alert");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text().toStdString(), "Uninstaller Failed");
    // Seventy seconds of agent time pass while the alert waits; no check or sync may start and
    // recreate the removed files.
    agent.loop.advance(std::chrono::seconds(70));

    EXPECT_FALSE(std::filesystem::exists(window.mac.onHost(userSettings)));
    EXPECT_FALSE(std::filesystem::exists(window.mac.onHost(state)));
    EXPECT_EQ(agent.background.jobs.size(), jobs) << "no check and no sync started";
    window.click(alert->buttons().front());
    EXPECT_TRUE(waitFor([&] { return window.quits == 1; }));
}

TEST_F(ToolTabsTest, ARunRootRefusedLeavesTheAgentRunningItsTimers) {
    open();
    AgentBeside agent(window);
    // Making /usr/bin writable by others gets the run refused before anything is removed.
    std::filesystem::permissions(window.mac.onHost("/usr/bin"),
                                 std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::add);
    const auto jobs = agent.background.jobs.size();

    press("Help", "launchVeltraneUninstaller");
    auto* alert = window.dialogOnceShown<QMessageBox>("alert");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text().toStdString(), "Uninstaller Failed");
    EXPECT_NE(alert->informativeText().toStdString().find("nothing was removed"), std::string::npos)
        << alert->informativeText().toStdString();
    window.click(alert->buttons().front());
    // Lets the refused run finish, so a quit, if one came, would already be counted.
    window.threads.finish();

    EXPECT_EQ(window.quits, 0);
    EXPECT_TRUE(std::filesystem::exists(window.mac.onHost("/Applications/Veltrane.app")));
    // With the run over, the agent's timers go on and queue new work.
    agent.loop.advance(std::chrono::seconds(61));
    EXPECT_GT(agent.background.jobs.size(), jobs) << "the LaunchAgent's sync goes on";
}

TEST_F(ToolTabsTest, TheUninstallButtonWaitsForTheRunItStarted) {
    open();
    const auto release = window.mac.onHost("/release-the-prompt");
    // The prompt step polls every 0.05 s until the release file exists, keeping the first run
    // open.
    window.mac.duringThePrompt("until [ -e '" + release.string() + "' ]; do sleep 0.05; done\n");
    const auto osascriptCalls = [&] {
        return std::ranges::count_if(
            window.mac.calls(), [](const auto& call) { return call.tool == "/usr/bin/osascript"; });
    };

    press("Help", "launchVeltraneUninstaller");
    ASSERT_TRUE(waitFor([&] { return osascriptCalls() == 1; })) << "the prompt is up";
    auto* button = window.find<QPushButton>("launchVeltraneUninstaller");
    EXPECT_FALSE(button->isEnabled());
    window.click(button);
    testing::writeFile(release, "");
    ASSERT_TRUE(waitFor([&] { return window.quits == 1; }));
    EXPECT_EQ(osascriptCalls(), 1) << "the second click asked nothing";
}

TEST_F(ToolTabsTest, TheCommandLineTabDocumentsSixFlagsWithTheirExamples) {
    open();
    std::vector<std::string> examples;
    for (const auto* label : window.section("Command Line")->findChildren<QLabel*>()) {
        // Only labels beginning with "veltrane " count, in findChildren order. Eight examples
        // cover six flags, because two flags show two examples each.
        if (label->text().startsWith("veltrane ")) {
            examples.push_back(label->text().toStdString());
        }
    }
    EXPECT_EQ(examples,
              (std::vector<std::string>{
                  "veltrane --clear-nudge", "veltrane --disable-updates-until 7/2/26",
                  "veltrane --disable-updates-until 07/02/2026", "veltrane --resume-updates",
                  "veltrane --skip-macosversion 26.5.1", "veltrane --skip-macosversion 27.2",
                  "veltrane --remove-skip", "veltrane --help"}));
}

} // namespace
} // namespace veltrane::tools::tabs
