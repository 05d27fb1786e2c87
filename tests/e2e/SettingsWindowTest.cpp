#include "e2e/ReminderDue.hpp"
#include "e2e/Screenshots.hpp"
#include "plist/Codec.hpp"
#include "settings/DefaultSettings.hpp"
#include "settings/SettingsCoding.hpp"
#include "testkit/AccessibleControls.hpp"
#include "testkit/AgentUnderTest.hpp"
#include "testkit/ChildProcesses.hpp"
#include "testkit/DisplayUnderTest.hpp"
#include "testkit/HeldStandIn.hpp"
#include "testkit/SettingsFiles.hpp"
#include "testkit/StandInCalls.hpp"
#include "testkit/WaitUntil.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <unistd.h>

namespace veltrane::testing {
namespace {

using namespace std::chrono_literals;

const std::string userSettings =
    "/Users/alice/Library/Preferences/com.dorvik.veltrane.settings.plist";
const std::string userAgent = "/Users/alice/Library/LaunchAgents/com.dorvik.veltrane.plist";
const std::string desktop = "/Users/alice/Desktop";
const std::string notifierOpened = "✅ warmLaunchNotifier: opened /Applications/Veltrane.app/"
                                   "Contents/Resources/Veltrane Notifier.app";

// What the command line of an agent of the Mac begins with.
std::string agentExecutable(const MacUnderTest& mac) {
    return mac.onHost("/Applications/Veltrane.app/Contents/MacOS/Veltrane").string() +
           std::string(1, '\0');
}

// A control these tests reach: the sidebar's section that shows it, and its role and name as
// assistive technology reads them.
struct Control {
    std::string section;
    std::string role;
    std::string name;
};
const Control companyName{"Main Settings", "text", "Company Name"};
const Control launchAgentSwitch{"Main Settings", "check box", "Enable Veltrane Launch Agent"};
const Control saveButton{"Main Settings", "push button", "Save Settings"};
const Control exportPlist{"Export Settings", "push button", "Export as .plist…"};
const Control exportPkg{"Export Settings", "push button", "Export as .pkg…"};
const Control exportFullProfile{"Extras", "push button", "Export Full Profile"};
const Control exportStandardPkg{"Extras", "push button", "Export Standard .pkg"};
const Control exportMdmScripts{"Extras", "push button", "Export MDM Scripts"};
const Control resetButton{"Help", "push button", "Reset"};

std::optional<settings::AppSettings> decodedSettings(const MacUnderTest& mac,
                                                     const std::string& path) {
    const auto root = plist::parse(mac.file(path).value_or(""));
    auto decoded =
        root ? settings::decodeSettings(*root) : Expected<settings::AppSettings>(root.error());
    return decoded ? std::optional(std::move(*decoded)) : std::nullopt;
}

// The real agent of a simulated Mac on a display with a tray host, and its Settings window
// driven as a user drives it: the tray icon's menu, the sidebar's sections and the controls,
// found by their names.
class SettingsFromTheMenu {
public:
    SettingsFromTheMenu(const DisplayUnderTest& display, const MacUnderTest& mac)
        : agent(mac, display), display_(display), controls_(display) {}

    // "Settings…" from the tray icon's menu; what went wrong, or "" once the window is open.
    std::string open() {
        if (!agent.waitForLogLine("✅ warmLaunchNotifier: opened")) {
            return "the agent did not start";
        }
        const auto menu = openMenu();
        if (!menu) {
            return "the menu did not open";
        }
        if (auto failed = controls_.choose(*menu, "Settings…"); !failed.empty()) {
            return failed;
        }
        window_ = display_.waitForWindow("Veltrane Settings");
        if (window_.empty()) {
            return "no Settings window";
        }
        return controls_.shown("list item", "Main Settings") ? "" : "no sidebar";
    }

    // The tray icon's menu, opened with a click on the icon; none when it does not open.
    std::optional<ShownMenu> openMenu() const { return controls_.openTrayMenu("Veltrane"); }

    // Shows the sidebar's section of that title; what went wrong, or "" once done.
    std::string select(const std::string& section) const {
        return controls_.click("list item", section);
    }
    // Presses the control in its section, once that is shown; the same.
    std::string press(const Control& control) const {
        auto failed = select(control.section);
        return failed.empty() ? controls_.press(control.role, control.name) : failed;
    }
    // Types the text over the text field; the same.
    std::string typeInto(const Control& control, const std::string& text) const {
        auto failed = select(control.section);
        if (failed.empty()) {
            failed = controls_.focus(control.role, control.name);
        }
        if (failed.empty()) {
            display_.pressKeys(window_, "ctrl+a");
            display_.type(window_, text);
        }
        return failed;
    }
    // Whether the control of the section shown is enabled; none when it is not shown.
    std::optional<bool> enabled(const Control& control) const {
        return controls_.enabled(control.role, control.name);
    }
    const AccessibleControls& controls() const { return controls_; }

    // Answers the panel of that title with a file or folder of this machine, typed into its field
    // of that name; false when no such panel came.
    bool choose(const std::string& title, const std::filesystem::path& path,
                const std::string& field = "File name:") {
        const auto panel = display_.waitForWindow(title);
        if (panel.empty() || !controls_.focus("text", field).empty()) {
            return false;
        }
        display_.type(panel, path.string());
        display_.pressKeys(panel, "Return");
        return true;
    }
    // Dismisses the alert of that title with its button; false when none came or it stays.
    bool dismissAlert(const std::string& title) {
        if (display_.waitForWindow(title).empty() ||
            !controls_.press("push button", "OK").empty()) {
            return false;
        }
        return waitUntil([&] { return display_.window(title).empty(); }, patience, 100ms);
    }

    AgentUnderTest agent;

private:
    const DisplayUnderTest& display_;
    AccessibleControls controls_;
    std::string window_;
};

class SettingsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!DisplayUnderTest::available()) {
            GTEST_SKIP() << DisplayUnderTest::tools;
        }
        display.emplace();
        auto settings = settings::defaultSettings(plist::Date{0});
        settings.Main_Settings.front().termsOfServiceAgreed = true;
        testing::writeSettings(mac.onHost(userSettings), settings);
        std::filesystem::create_directories(mac.onHost(desktop));
        // The user's own, as the user's agent writes them.
        for (const auto& path : {userSettings, desktop}) {
            ASSERT_EQ(::chown(mac.onHost(path).c_str(), mac.userUid(), mac.userUid()), 0);
        }
    }

    std::optional<DisplayUnderTest> display;
    MacUnderTest mac;
};

TEST_F(SettingsWindow, SavesFromTheMenuAndHandsTheAgentToLaunchdAndBack) {
    {
        SettingsFromTheMenu window(*display, mac);
        ASSERT_EQ(window.open(), "")
            << window.agent.output() << ::testing::PrintToString(window.agent.logLines());
        ASSERT_EQ(window.typeInto(companyName, "Acme"), "");
        ASSERT_EQ(window.press(launchAgentSwitch), "");
        ASSERT_EQ(window.press(saveButton), "");
        // Switched on, the LaunchAgent installed: the agent leaves its place to launchd's.
        EXPECT_EQ(window.agent.waitForExit(patience), 0) << window.agent.output();
        EXPECT_NE(window.agent.output().find("✅ Settings saved to plist at " + userSettings),
                  std::string::npos)
            << window.agent.output();
        EXPECT_TRUE(window.agent.waitForLogLine(
            "🔄 Veltrane LaunchAgent enabled — quitting for clean handoff to launchd"));
    }
    const auto saved = decodedSettings(mac, userSettings);
    ASSERT_TRUE(saved) << mac.file(userSettings).value_or("");
    EXPECT_EQ(saved->main().companyName, "Acme");
    EXPECT_TRUE(saved->main().enableVeltraneLaunchAgent);
    EXPECT_TRUE(mac.file(userAgent));
    const auto gui = "gui/" + std::to_string(mac.userUid());
    EXPECT_TRUE(
        standInCalled(mac, {mac.userUid(), "/bin/launchctl", {"bootstrap", gui, userAgent}}));

    // Started by the person, not by launchd, whose bootout would have ended it.
    const AgentOpener opener(mac, *display);
    SettingsFromTheMenu window(*display, mac);
    ASSERT_EQ(window.open(), "") << window.agent.output()
                                 << ::testing::PrintToString(window.agent.logLines());
    ASSERT_EQ(window.press(launchAgentSwitch), "");
    ASSERT_EQ(window.press(saveButton), "");
    // Switched off: the LaunchAgent goes, the agent ends, and a new one is opened 3 s later.
    EXPECT_TRUE(window.agent.waitForLogLine(
        "🔄 Veltrane LaunchAgent disabling — app will be relaunched in 3s"));
    EXPECT_EQ(window.agent.waitForExit(patience), 0) << window.agent.output();
    EXPECT_TRUE(standInCalled(
        mac, {mac.userUid(), "/bin/launchctl", {"bootout", gui + "/com.dorvik.veltrane"}}));
    EXPECT_TRUE(
        standInCalled(mac, {mac.userUid(), "/usr/bin/open", {"/Applications/Veltrane.app"}}));
    EXPECT_FALSE(mac.file(userAgent));
    EXPECT_FALSE(decodedSettings(mac, userSettings).value().main().enableVeltraneLaunchAgent);
    // One agent afterwards, the one opened, with one icon, once it has launched. Once no process
    // names open, every relaunch the ended agent started has opened its agent.
    EXPECT_TRUE(processesNamingEnded(mac.onHost("/usr/bin/open").string()));
    const auto opened = opener.opened(1);
    ASSERT_EQ(opened.size(), 1U);
    const auto launched = [&] {
        return std::ranges::count(window.agent.logLines(), notifierOpened) == 2;
    };
    EXPECT_TRUE(
        waitUntil([&] { return launched() && display->trayIcon("Veltrane"); }, patience, 250ms))
        << ::testing::PrintToString(window.agent.logLines());
    EXPECT_EQ(processesNaming(agentExecutable(mac)), opened);
    EXPECT_EQ(display->trayIcons("Veltrane").size(), 1U);
    display->screenshot(screenshot("settings-one-agent-after-the-launch-agent-is-off"));
}

// The person saves or resets while the check's reminder waits for an answer: the dialog goes with
// the agent that the save or reset ends, and the next agent (launchd's, or the one the reset
// relaunches) shows the only one on the screen.
class SettingsWhileTheReminderWaits : public SettingsWindow {
protected:
    void SetUp() override {
        SettingsWindow::SetUp();
        if (!IsSkipped()) {
            writeDefaultSettings(mac.onHost(userSettings), ReminderDue::settings);
        }
    }

    // Opens the Settings window while the reminder waits, does what the person does there, and
    // checks that the agent ends with its reminder.
    void endTheAgentFromTheWindow(const std::function<void(SettingsFromTheMenu&)>& act) {
        SettingsFromTheMenu window(*display, mac);
        ASSERT_EQ(due.notifier.calls(1).size(), 1U)
            << ::testing::PrintToString(window.agent.logLines());
        ASSERT_EQ(window.open(), "")
            << window.agent.output() << ::testing::PrintToString(window.agent.logLines());
        act(window);
        EXPECT_EQ(window.agent.waitForExit(patience), 0) << window.agent.output();
        EXPECT_TRUE(waitUntil([&] { return due.notifier.waiting().empty(); }, patience, 100ms))
            << "the reminder outlived the agent";
        EXPECT_TRUE(
            holdsInOrder(window.agent.logLines(),
                         {"⏹️  The agent ends — the running update check ends with it"}))
            << ::testing::PrintToString(window.agent.logLines());
        lines = window.agent.logLines();
    }
    // The next agent's check has reached its dialog: only that one waits.
    void expectOnlyTheNextAgentsDialog() const {
        const auto calls = due.notifier.calls(2);
        ASSERT_EQ(calls.size(), 2U);
        EXPECT_EQ(due.notifier.waiting(), std::vector{calls[1]});
    }

    ReminderDue due{mac};
    std::vector<std::string> lines; // the ended agent's log
};

TEST_F(SettingsWhileTheReminderWaits, ASaveThatHandsTheAgentToLaunchdEndsTheReminder) {
    endTheAgentFromTheWindow([](SettingsFromTheMenu& window) {
        ASSERT_EQ(window.press(launchAgentSwitch), "");
        ASSERT_EQ(window.press(saveButton), "");
    });
    EXPECT_TRUE(mac.file(userAgent));
    // As launchd starts it from the LaunchAgent.
    const AgentUnderTest next(mac, *display);
    expectOnlyTheNextAgentsDialog();
}

// The reset's own check, asked for behind the one that waits, is dropped with a word: the
// relaunched agent's launch-time check takes its place.
TEST_F(SettingsWhileTheReminderWaits, AResetEndsTheReminderAndTheRelaunchedAgentShowsTheOnlyOne) {
    const AgentOpener opener(mac, *display);
    endTheAgentFromTheWindow([&](SettingsFromTheMenu& window) {
        ASSERT_EQ(window.press(resetButton), "");
        ASSERT_EQ(window.controls().pressIn("Reset Veltrane Settings?", "push button", "Reset"),
                  "");
    });
    EXPECT_TRUE(
        holdsInOrder(lines, {"🔄 Veltrane settings reset — relaunching in 3s",
                             "⏹️  The agent ends — the pending update check is dropped; "
                             "the next agent's launch-time check takes its place"}))
        << ::testing::PrintToString(lines);
    EXPECT_EQ(opener.opened(1).size(), 1U);
    expectOnlyTheNextAgentsDialog();
}

TEST_F(SettingsWindow, ExportsOneOfEachKind) {
    SettingsFromTheMenu window(*display, mac);
    ASSERT_EQ(window.open(), "") << window.agent.output()
                                 << ::testing::PrintToString(window.agent.logLines());
    const auto exported = [&](const std::string& name) { return mac.onHost(desktop + "/" + name); };

    ASSERT_EQ(window.press(exportPlist), "");
    ASSERT_TRUE(window.choose("Export Settings", exported("Exported.plist")));
    EXPECT_TRUE(window.dismissAlert("Export Successful"));
    const auto plist = decodedSettings(mac, desktop + "/Exported.plist");
    ASSERT_TRUE(plist);
    EXPECT_TRUE(plist->main().termsOfServiceAgreed);

    const struct {
        Control button;
        std::string panel;
        std::string file;
        std::string pkgbuildIdentifier;
    } packages[] = {
        {exportPkg, "Export as Installer Package", "Settings.pkg", "com.dorvik.veltrane.settings"},
        {exportStandardPkg, "Generate Launch Agent Package", "Agent.pkg",
         "com.dorvik.veltrane.launchagent"},
    };
    for (const auto& package : packages) {
        SCOPED_TRACE(package.file);
        ASSERT_EQ(window.press(package.button), "");
        ASSERT_TRUE(window.choose(package.panel, exported(package.file)));
        EXPECT_TRUE(window.dismissAlert("Export Successful"));
        EXPECT_TRUE(std::filesystem::exists(exported(package.file)));
        const std::vector<std::string> identifier{"--identifier", package.pkgbuildIdentifier};
        EXPECT_TRUE(standInCalled(mac, [&](const StandInCall& call) {
            return call.tool == "/usr/bin/pkgbuild" &&
                   // Not std::ranges::search, whose subrange clang 14 with GCC 12's library
                   // cannot build.
                   std::search(call.arguments.begin(), call.arguments.end(), identifier.begin(),
                               identifier.end()) != call.arguments.end();
        }));
    }

    ASSERT_EQ(window.press(exportMdmScripts), "");
    ASSERT_TRUE(window.choose("Choose Export Location", exported(""), "Directory:"));
    EXPECT_TRUE(window.dismissAlert("Export Successful"));
    EXPECT_TRUE(std::filesystem::exists(exported("Veltrane MDM Scripts/Scripts")));

    ASSERT_EQ(window.press(exportFullProfile), "");
    ASSERT_TRUE(window.choose("Export Veltrane Profile", exported("Full.mobileconfig")));
    EXPECT_TRUE(window.dismissAlert("Export Successful"));
    EXPECT_EQ(mac.file(desktop + "/Full.mobileconfig"),
              mac.file("/Applications/Veltrane.app/Contents/Resources/"
                       "Veltrane PPPC Profile.mobileconfig"));
    EXPECT_TRUE(window.agent.running());
}

// Starts the export of the standard package to alice's desktop; what went wrong, or "" once
// pkgbuild runs.
std::string exportTheStandardPackage(SettingsFromTheMenu& window, const MacUnderTest& mac) {
    if (auto failed = window.open(); !failed.empty()) {
        return failed + "\n" + window.agent.output() +
               ::testing::PrintToString(window.agent.logLines());
    }
    if (auto failed = window.press(exportStandardPkg); !failed.empty()) {
        return failed;
    }
    if (!window.choose("Generate Launch Agent Package", mac.onHost(desktop + "/Agent.pkg"))) {
        return "no save panel took the package's place";
    }
    return standInCalled(mac,
                         [](const StandInCall& call) { return call.tool == "/usr/bin/pkgbuild"; })
               ? ""
               : "pkgbuild did not start";
}

// A package export runs pkgbuild off the window's thread: while pkgbuild hangs (the test holds it),
// the window draws what it is asked to and the tray icon's menu opens, and the export waits for
// it; let go, it ends with its alert.
TEST_F(SettingsWindow, AHangingPkgbuildLeavesTheWindowAndTheMenuLive) {
    HeldStandIn pkgbuild(mac.root(), "pkgbuild");
    SettingsFromTheMenu window(*display, mac);
    ASSERT_EQ(exportTheStandardPackage(window, mac), "");

    EXPECT_EQ(window.enabled(exportStandardPkg), false) << "while pkgbuild runs";
    const ScreenBox belowTheTray{0, DisplayUnderTest::trayHeight, DisplayUnderTest::width,
                                 DisplayUnderTest::height - DisplayUnderTest::trayHeight};
    const auto extras = screenshot("settings-extras-while-pkgbuild-hangs");
    display->screenshot(extras);
    const auto extrasDrawn = DisplayUnderTest::signature(extras, belowTheTray);
    ASSERT_EQ(window.select("Main Settings"), "");
    const auto main = screenshot("settings-main-while-pkgbuild-hangs");
    EXPECT_TRUE(waitUntil(
        [&] {
            display->screenshot(main);
            return DisplayUnderTest::signature(main, belowTheTray) != extrasDrawn;
        },
        patience, 250ms))
        << "the window draws the section asked for";
    EXPECT_TRUE(window.openMenu());
    display->screenshot(screenshot("settings-menu-while-pkgbuild-hangs"));
    display->pressKeys("", "Escape");
    EXPECT_TRUE(display->window("Export Successful").empty()) << "not while pkgbuild is held";
    EXPECT_TRUE(display->window("Export Failed").empty()) << "not while pkgbuild is held";

    pkgbuild.release();
    EXPECT_TRUE(window.dismissAlert("Export Successful"));
    EXPECT_TRUE(std::filesystem::exists(mac.onHost(desktop + "/Agent.pkg")));
    ASSERT_EQ(window.select("Extras"), "");
    EXPECT_EQ(window.enabled(exportStandardPkg), true);
    EXPECT_TRUE(window.agent.running());
}

// A pkgbuild that hangs past its limit, here the Mac's short one for pkgbuild alone, is stopped:
// the export ends with an alert that says so, leaves no package and can be started again.
TEST_F(SettingsWindow, APkgbuildStoppedAtItsTimeLimitEndsTheExportWithAnAlert) {
    mac.remake({"--tool-time-limit", "2", "--time-limited-tool", "/usr/bin/pkgbuild"});
    // Never let go: only the limit ends it.
    const HeldStandIn pkgbuild(mac.root(), "pkgbuild");
    SettingsFromTheMenu window(*display, mac);
    ASSERT_EQ(exportTheStandardPackage(window, mac), "");

    EXPECT_FALSE(display->waitForWindow("Export Failed").empty());
    EXPECT_TRUE(window.controls().shown(
        "label", "/usr/bin/pkgbuild did not end within 2 s and was stopped"));
    display->screenshot(screenshot("settings-pkgbuild-time-out-alert"));
    EXPECT_TRUE(window.dismissAlert("Export Failed"));
    EXPECT_FALSE(std::filesystem::exists(mac.onHost(desktop + "/Agent.pkg")));
    ASSERT_EQ(window.select("Extras"), "");
    EXPECT_EQ(window.enabled(exportStandardPkg), true);
    EXPECT_TRUE(window.agent.running());
}

} // namespace
} // namespace veltrane::testing
