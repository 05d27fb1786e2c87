#include "plist/Codec.hpp"
#include "settings/DefaultSettings.hpp"
#include "settings/SettingsCoding.hpp"
#include "testkit/AgentUnderTest.hpp"
#include "testkit/DisplayUnderTest.hpp"
#include "testkit/SettingsFiles.hpp"
#include "testkit/StandInCalls.hpp"
#include "testkit/WaitUntil.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace veltrane::testing {
namespace {

using namespace std::chrono_literals;

const std::string userSettings =
    "/Users/alice/Library/Preferences/com.dorvik.veltrane.settings.plist";
const std::string userAgent = "/Users/alice/Library/LaunchAgents/com.dorvik.veltrane.plist";
const std::string desktop = "/Users/alice/Desktop";

// The sidebar's sections these tests visit, by row.
enum class Section { Main = 0, Export = 4, Extras = 6 };

// How far the keyboard's focus moves with Tab from a row of the sidebar to a control: the shown
// tab's controls in their order, then the Save button.
namespace tabs {
constexpr int companyName = 2;       // after the help button
constexpr int launchAgentSwitch = 8; // after a value field, the run time's two fields, the grace
                                     // period and its value field
constexpr int saveButton = 15;       // after the Main tab's 14 stops
constexpr int exportPlist = 1;
constexpr int exportPkg = 2;
constexpr int exportFullProfile = 3; // after the two notification profiles' buttons
constexpr int exportStandardPkg = 4;
constexpr int exportMdmScripts = 6;
} // namespace tabs

std::optional<settings::AppSettings> decodedSettings(const MacUnderTest& mac,
                                                     const std::string& path) {
    const auto root = plist::parse(mac.file(path).value_or(""));
    auto decoded =
        root ? settings::decodeSettings(*root) : Expected<settings::AppSettings>(root.error());
    return decoded ? std::optional(std::move(*decoded)) : std::nullopt;
}

// The real agent of a simulated Mac on a display with a tray host, and its Settings window
// driven as a user drives it: the tray icon's menu, the sidebar and the keyboard.
class SettingsFromTheMenu {
public:
    SettingsFromTheMenu(const DisplayUnderTest& display, const MacUnderTest& mac)
        : agent(mac, display.name()), display_(display) {}

    // "Settings…" from the tray icon's menu, whose first two items that act are the manual
    // check and Settings unless an update is pending; what went wrong, or "" once it is open.
    std::string open() {
        if (!agent.waitForLogLine("✅ warmLaunchNotifier: opened")) {
            return "the agent did not start";
        }
        // The icon may take a moment to dock in the tray.
        bool shown = false;
        for (int tries = 0; tries < 10 && !shown; ++tries) {
            display_.click(display_.trayIconX(), display_.trayIconY());
            shown = menuShown();
        }
        if (!shown) {
            return "the menu did not open";
        }
        display_.pressKeys("", "Down Down Return");
        window_ = display_.waitForWindow("Veltrane Settings", 10s);
        std::this_thread::sleep_for(500ms);
        return window_.empty() ? "no Settings window" : "";
    }

    // Moves the focus from the section's row by so many controls and presses the control there.
    void press(Section section, int tabs) { focus(section, tabs, "space"); }
    // Types the text over the text field there.
    void typeAt(Section section, int tabs, const std::string& text) {
        focus(section, tabs, "");
        display_.type(window_, text);
    }

    // Answers the panel of that title with a file or folder of this machine, as its field takes
    // it; false when no such panel came.
    bool choose(const std::string& title, const std::filesystem::path& path) {
        const auto panel = display_.waitForWindow(title, 10s);
        if (panel.empty()) {
            return false;
        }
        std::this_thread::sleep_for(300ms);
        display_.type(panel, path.string());
        display_.pressKeys(panel, "Return");
        return true;
    }
    // Dismisses the alert of that title; false when none came.
    bool dismissAlert(const std::string& title) {
        const auto alert = display_.waitForWindow(title, 10s);
        if (alert.empty()) {
            return false;
        }
        display_.pressKeys(alert, "Return");
        for (int tries = 0; tries < 50 && !display_.window(title).empty(); ++tries) {
            std::this_thread::sleep_for(100ms);
        }
        return display_.window(title).empty();
    }

    AgentUnderTest agent;

private:
    // Whether the menu below the tray icon is drawn, within a second.
    bool menuShown() const {
        const auto screen = scratch_.path() / "screen.png";
        for (int tries = 0; tries < 4; ++tries) {
            std::this_thread::sleep_for(250ms);
            display_.screenshot(screen);
            if (DisplayUnderTest::drawsSomething(screen, DisplayUnderTest::width - 160,
                                                 DisplayUnderTest::trayHeight + 8, 150, 60)) {
                return true;
            }
        }
        return false;
    }

    void focus(Section section, int tabs, const std::string& then) {
        display_.clickIn(window_, 80, 20 + 40 * static_cast<int>(section));
        std::this_thread::sleep_for(300ms);
        std::string keys;
        for (int tab = 0; tab < tabs; ++tab) {
            keys += "Tab ";
        }
        display_.pressKeys(window_, keys + then);
        std::this_thread::sleep_for(300ms);
    }

    const DisplayUnderTest& display_;
    std::string window_;
    TemporaryFolder scratch_;
};

class SettingsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!DisplayUnderTest::available()) {
            GTEST_SKIP() << "needs Xvfb, trayer, xdotool and ImageMagick";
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
        window.typeAt(Section::Main, tabs::companyName, "Acme");
        window.press(Section::Main, tabs::launchAgentSwitch);
        window.press(Section::Main, tabs::saveButton);
        // Switched on, the LaunchAgent installed: the agent leaves its place to launchd's.
        EXPECT_EQ(window.agent.waitForExit(10s), 0) << window.agent.output();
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

    SettingsFromTheMenu window(*display, mac);
    ASSERT_EQ(window.open(), "") << window.agent.output()
                                 << ::testing::PrintToString(window.agent.logLines());
    window.press(Section::Main, tabs::launchAgentSwitch);
    window.press(Section::Main, tabs::saveButton);
    // Switched off: the LaunchAgent goes, and a new instance is opened 3 s later.
    EXPECT_TRUE(window.agent.waitForLogLine(
        "🔄 Veltrane LaunchAgent disabling — app will be relaunched in 3s"));
    EXPECT_TRUE(standInCalled(
        mac, {mac.userUid(), "/bin/launchctl", {"bootout", gui + "/com.dorvik.veltrane"}}));
    EXPECT_TRUE(
        standInCalled(mac, {mac.userUid(), "/usr/bin/open", {"/Applications/Veltrane.app"}}));
    EXPECT_FALSE(mac.file(userAgent));
    EXPECT_FALSE(decodedSettings(mac, userSettings).value().main().enableVeltraneLaunchAgent);
    EXPECT_TRUE(window.agent.running());
}

TEST_F(SettingsWindow, ExportsOneOfEachKind) {
    SettingsFromTheMenu window(*display, mac);
    ASSERT_EQ(window.open(), "") << window.agent.output()
                                 << ::testing::PrintToString(window.agent.logLines());
    const auto exported = [&](const std::string& name) { return mac.onHost(desktop + "/" + name); };

    window.press(Section::Export, tabs::exportPlist);
    ASSERT_TRUE(window.choose("Export Settings", exported("Exported.plist")));
    EXPECT_TRUE(window.dismissAlert("Export Successful"));
    const auto plist = decodedSettings(mac, desktop + "/Exported.plist");
    ASSERT_TRUE(plist);
    EXPECT_TRUE(plist->main().termsOfServiceAgreed);

    const struct {
        Section section;
        int tabs;
        std::string panel;
        std::string file;
        std::string pkgbuildIdentifier;
    } packages[] = {
        {Section::Export, tabs::exportPkg, "Export as Installer Package", "Settings.pkg",
         "com.dorvik.veltrane.settings"},
        {Section::Extras, tabs::exportStandardPkg, "Generate Launch Agent Package", "Agent.pkg",
         "com.dorvik.veltrane.launchagent"},
    };
    for (const auto& package : packages) {
        SCOPED_TRACE(package.file);
        window.press(package.section, package.tabs);
        ASSERT_TRUE(window.choose(package.panel, exported(package.file)));
        EXPECT_TRUE(window.dismissAlert("Export Successful"));
        EXPECT_TRUE(std::filesystem::exists(exported(package.file)));
        const std::vector<std::string> identifier{"--identifier", package.pkgbuildIdentifier};
        EXPECT_TRUE(standInCalled(mac, [&](const StandInCall& call) {
            return call.tool == "/usr/bin/pkgbuild" &&
                   !std::ranges::search(call.arguments, identifier).empty();
        }));
    }

    window.press(Section::Extras, tabs::exportMdmScripts);
    ASSERT_TRUE(window.choose("Choose Export Location", exported("")));
    EXPECT_TRUE(window.dismissAlert("Export Successful"));
    EXPECT_TRUE(std::filesystem::exists(exported("Veltrane MDM Scripts/Scripts")));

    window.press(Section::Extras, tabs::exportFullProfile);
    ASSERT_TRUE(window.choose("Export Veltrane Profile", exported("Full.mobileconfig")));
    EXPECT_TRUE(window.dismissAlert("Export Successful"));
    EXPECT_EQ(mac.file(desktop + "/Full.mobileconfig"),
              mac.file("/Applications/Veltrane.app/Contents/Resources/"
                       "Veltrane PPPC Profile.mobileconfig"));
    EXPECT_TRUE(window.agent.running());
}

} // namespace
} // namespace veltrane::testing
