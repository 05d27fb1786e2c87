#include "tools/tabs/ToolTabs.hpp"

#include "agent/LinkAddresses.hpp"
#include "plist/Codec.hpp"
#include "qtkit/WindowThreads.hpp"
#include "settings/DefaultSettings.hpp"
#include "settings/SettingsCoding.hpp"
#include "settings/SettingsLoader.hpp"
#include "settings_window/view/SettingsWindowController.hpp"
#include "testkit/MacWithStandIns.hpp"
#include "testkit/SettingsFiles.hpp"
#include "testkit/ShortTimeLimits.hpp"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

namespace veltrane::tools::tabs {
namespace {

using testing::callByThisProcess;
using testing::MacWithStandIns;

const std::string settingsFile =
    "/Users/alice/Library/Preferences/com.dorvik.veltrane.settings.plist";
const std::string desktop = "/Users/alice/Desktop";

// Runs the main loop until the condition holds, for at most thirty seconds (the uninstaller runs a
// dozen tools, which take their time on a busy machine).
bool waitFor(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, 30'000);
}

QAbstractButton* buttonTitled(QMessageBox* box, const char* title) {
    for (auto* each : box->buttons()) {
        if (each->text() == title) {
            return each;
        }
    }
    ADD_FAILURE() << "no button " << title;
    return nullptr;
}

bool visibleAlert() {
    for (auto* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox*>(widget) && widget->isVisible()) {
            return true;
        }
    }
    return false;
}

template <class Window> Window* openWindow(const char* name) {
    Window* found = nullptr;
    waitFor([&] {
        for (auto* widget : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<Window*>(widget);
            if (window && window->isVisible() && window->objectName() == name) {
                found = window;
                return true;
            }
        }
        return false;
    });
    return found;
}

std::map<std::string, bool> buttonStates(QWidget* tab) {
    std::map<std::string, bool> states;
    for (const auto* each : tab->findChildren<QPushButton*>()) {
        states[each->objectName().toStdString()] = each->isEnabled();
    }
    return states;
}

// The tool tabs in the real Settings window, on a Mac with the stand-in tools, with what they
// ask of the agent recorded.
class ToolTabsTest : public ::testing::Test {
protected:
    ToolTabsTest() { std::filesystem::create_directories(mac.onHost(desktop)); }
    ~ToolTabsTest() override {
        threads.finish();
        for (auto* widget : QApplication::topLevelWidgets()) {
            if (widget != controller.window() && qobject_cast<QDialog*>(widget)) {
                delete widget;
            }
        }
    }

    // Presents the settings file at the path, as the agent's "Settings…" does.
    void open(const std::string& path = settingsFile) {
        auto settings = settings::defaultSettings(plist::Date{800000000});
        settings.Main_Settings.front().companyName = "Before Reset";
        testing::writeSettings(mac.onHost(path), settings);
        auto loaded = settings::AppSettingsLoader(platform).decodeSettingsPlist(path);
        controller.presentSettings(std::get<settings::LoadedSettings>(loaded));
        ASSERT_TRUE(QTest::qWaitForWindowActive(controller.window()));
    }
    // Shows the sidebar's section (4 to 7 are the tool tabs); its tab.
    QWidget* section(int row) {
        auto* sidebar = controller.window()->findChild<QListWidget*>("sidebar");
        QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {},
                          sidebar->visualItemRect(sidebar->item(row)).center());
        return controller.window()->findChild<QWidget*>("contentArea");
    }
    void press(int row, const char* action) {
        auto* pressed = section(row)->findChild<QPushButton*>(action);
        ASSERT_NE(pressed, nullptr) << action;
        QTest::mouseClick(pressed, Qt::LeftButton);
    }
    // Answers the open panel with a Mac path.
    void choose(const std::string& path, const std::string& title) {
        auto* panel = openWindow<QFileDialog>("filePanel");
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->windowTitle().toStdString(), title);
        // As a user would: go to the folder, then name the file (a folder panel takes the
        // folder it is in).
        const auto chosen = mac.onHost(path);
        if (panel->fileMode() == QFileDialog::Directory) {
            panel->setDirectory(QString::fromStdString(chosen.string()));
        } else {
            panel->setDirectory(QString::fromStdString(chosen.parent_path().string()));
            panel->findChild<QLineEdit*>("fileNameEdit")
                ->setText(QString::fromStdString(chosen.filename().string()));
        }
        QMetaObject::invokeMethod(panel, "accept");
    }
    // The alert shown, dismissed with its one button; empty when none came.
    std::string dismissAlert() {
        auto* alert = openWindow<QMessageBox>("alert");
        if (alert == nullptr) {
            ADD_FAILURE() << "no alert";
            return {};
        }
        EXPECT_EQ(alert->parentWidget(), controller.window()) << "a sheet on the window";
        EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
        EXPECT_EQ(alert->buttons().size(), 1);
        // Its texts name paths and errors: shown as they stand.
        for (const auto* label : alert->findChildren<QLabel*>()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        }
        const auto text = alert->text().toStdString();
        QTest::mouseClick(alert->buttons().front(), Qt::LeftButton);
        return text;
    }

    MacWithStandIns mac;
    platform::Platform onMac = mac.platform();
    // Lowered by a test of a hanging tool, so that the tool is stopped soon; a busy machine's
    // tools keep their own limits otherwise.
    testing::ShortTimeLimits limits{onMac.processes, std::chrono::hours(1)};
    platform::Platform platform = limits.on(onMac);
    testing::WindowThreads threads;
    std::ostringstream out;
    std::vector<std::string> posted;
    int quits = 0;
    int updateChecks = 0;
    settings_window::SettingsWindowController controller{
        {{platform, [this](std::string_view name) { posted.emplace_back(name); },
          [this] { ++quits; }, [this] { ++updateChecks; }, threads.offMainThread()},
         makeToolTabs,
         &out}};
};

TEST_F(ToolTabsTest, ManagedModeDisablesExactlyTheTwoExportsAndReset) {
    const std::set<std::string> gated = {"exportSettings", "exportAsPKG",
                                         "resetVeltraneSettingsTapped"};
    for (const auto& file :
         {settingsFile,
          std::string("/Library/Managed Preferences/com.dorvik.veltrane.settings.plist"),
          std::string(settings::systemSettingsPath)}) {
        SCOPED_TRACE(file);
        open(file);
        const bool editable = file == settingsFile;
        std::map<std::string, bool> states;
        for (int row = 4; row < 8; ++row) {
            states.merge(buttonStates(section(row)));
        }
        std::map<std::string, bool> expected;
        for (const auto* action :
             {"exportSettings", "exportAsPKG", "installNotificationsProfile",
              "exportNotificationsProfile", "exportVeltraneProfile", "generateLaunchAgentPKG",
              "generateHeadlessLaunchAgentPKG", "exportMDMScripts", "clearNudge",
              "checkForAppUpdates", "openVeltraneDocumentation", "resetVeltraneSettingsTapped",
              "launchVeltraneUninstaller", "openSupportEmail"}) {
            expected[action] = editable || !gated.contains(action);
        }
        EXPECT_EQ(states, expected);
    }
}

TEST_F(ToolTabsTest, EveryButtonReachesItsAction) {
    open();
    const auto exists = [&](const std::string& path) {
        return [this, path] { return std::filesystem::exists(mac.onHost(path)); };
    };
    const auto opened = [&](std::string_view address) {
        return [this, address] {
            const auto calls = mac.calls();
            return std::ranges::find(calls,
                                     callByThisProcess("/usr/bin/open", {std::string(address)})) !=
                   calls.end();
        };
    };
    const struct {
        const char* action;
        int section;
        std::optional<std::pair<std::string, std::string>> panel; // title, Mac path chosen
        std::string alert;
        std::function<bool()> done;
    } cases[] = {
        {"exportSettings", 4, std::pair{"Export Settings", desktop + "/exported.plist"},
         "Export Successful", exists(desktop + "/exported.plist")},
        {"exportAsPKG", 4, std::pair{"Export as Installer Package", desktop + "/Settings.pkg"},
         "Export Successful", exists(desktop + "/Settings.pkg")},
        {"generateLaunchAgentPKG", 6,
         std::pair{"Generate Launch Agent Package", desktop + "/Agent.pkg"}, "Export Successful",
         exists(desktop + "/Agent.pkg")},
        {"generateHeadlessLaunchAgentPKG", 6,
         std::pair{"Generate Headless Launch Agent Package", desktop + "/Headless.pkg"},
         "Export Successful", exists(desktop + "/Headless.pkg")},
        {"exportVeltraneProfile", 6,
         std::pair{"Export Veltrane Profile", desktop + "/Full.mobileconfig"}, "Export Successful",
         exists(desktop + "/Full.mobileconfig")},
        {"exportNotificationsProfile", 6,
         std::pair{"Export Notifications Profile", desktop + "/Notifications.mobileconfig"},
         "Export Successful", exists(desktop + "/Notifications.mobileconfig")},
        {"exportMDMScripts", 6, std::pair{"Choose Export Location", desktop}, "Export Successful",
         exists(desktop + "/Veltrane MDM Scripts/Scripts")},
        {"installNotificationsProfile", 6, std::nullopt, "",
         [&] { return mac.logged("✅ Notifications profile opened for installation"); }},
        {"clearNudge", 7, std::nullopt, "Nudge Cleared",
         [&] { return mac.logged("✅ Nudge cleared via Clear Nudge button"); }},
        {"checkForAppUpdates", 7, std::nullopt, "", [&] { return updateChecks == 1; }},
        {"openVeltraneDocumentation", 7, std::nullopt, "", opened(agent::documentationAddress)},
        {"openSupportEmail", 7, std::nullopt, "", opened(agent::supportMailAddress)},
        {"launchVeltraneUninstaller", 7, std::nullopt, "",
         [&] {
             // It ends once the script has removed it.
             return mac.logged("✅ Veltrane Uninstaller script completed successfully") &&
                    quits == 1;
         }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.action);
        press(row.section, row.action);
        if (row.panel) {
            choose(row.panel->second, row.panel->first);
        }
        if (row.alert.empty()) {
            ASSERT_TRUE(waitFor(row.done));
            QCoreApplication::processEvents(); // an alert would be queued by now
            EXPECT_FALSE(visibleAlert());
        } else {
            EXPECT_EQ(dismissAlert(), row.alert);
            EXPECT_TRUE(waitFor(row.done));
        }
    }
}

// Counts the paints of a widget.
class Paints : public QObject {
public:
    explicit Paints(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

TEST_F(ToolTabsTest, AHangingPkgbuildLeavesTheWindowLiveAndEndsWithATimeOutAlert) {
    open();
    mac.delay("pkgbuild", "default", std::chrono::seconds(30));
    limits.lower(std::chrono::seconds(2));
    auto* generate = section(6)->findChild<QPushButton*>("generateLaunchAgentPKG");
    ASSERT_NE(generate, nullptr);
    QTest::mouseClick(generate, Qt::LeftButton);
    choose(desktop + "/Agent.pkg", "Generate Launch Agent Package");
    ASSERT_TRUE(waitFor([&] { return !mac.calls().empty(); })) << "pkgbuild started";
    EXPECT_FALSE(generate->isEnabled()) << "while pkgbuild runs";

    Paints paints(controller.window());
    controller.window()->update();
    EXPECT_TRUE(waitFor([&] { return paints.count > 0; })) << "the window repaints";
    EXPECT_TRUE(threads.busy()) << "pkgbuild still runs";

    auto* alert = openWindow<QMessageBox>("alert");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text().toStdString(), "Export Failed");
    EXPECT_EQ(alert->informativeText().toStdString(),
              "/usr/bin/pkgbuild did not end within 2 s and was stopped");
    QTest::mouseClick(alert->buttons().front(), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return generate->isEnabled(); }));
    EXPECT_FALSE(std::filesystem::exists(mac.onHost(desktop + "/Agent.pkg")));
}

TEST_F(ToolTabsTest, AConfirmedResetWritesTheDefaultsRelaunchesAndQuitsAfterAFewTenthsOfASecond) {
    open();
    press(7, "resetVeltraneSettingsTapped");
    auto* question = openWindow<QMessageBox>("confirmation");
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text().toStdString(), "Reset Veltrane Settings?");
    EXPECT_EQ(question->parentWidget(), controller.window()) << "a sheet on the window";
    const auto started = std::chrono::steady_clock::now();
    QTest::mouseClick(buttonTitled(question, "Reset"), Qt::LeftButton);
    auto reset = settings::AppSettingsLoader(platform).decodeSettingsPlist(settingsFile);
    ASSERT_TRUE(std::holds_alternative<settings::LoadedSettings>(reset));
    EXPECT_EQ(std::get<settings::LoadedSettings>(reset).settings.main().companyName, "Veltrane");
    EXPECT_TRUE(mac.logged("✅ Relaunch script started — will reopen in 3s"));
    ASSERT_TRUE(waitFor([&] { return !posted.empty(); })) << "once the LaunchAgent is gone";
    EXPECT_EQ(posted, std::vector<std::string>{"triggerRunOnceAfterSettingsSave"});
    EXPECT_FALSE(controller.window()->isVisible());
    EXPECT_EQ(quits, 0);
    ASSERT_TRUE(waitFor([&] { return quits == 1; }));
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300));
}

TEST_F(ToolTabsTest, ACancelledResetChangesNothing) {
    open();
    const auto before = testing::readText(mac.onHost(settingsFile));
    press(7, "resetVeltraneSettingsTapped");
    auto* question = openWindow<QMessageBox>("confirmation");
    ASSERT_NE(question, nullptr);
    QTest::mouseClick(buttonTitled(question, "Cancel"), Qt::LeftButton);
    QTest::qWait(400);
    EXPECT_EQ(testing::readText(mac.onHost(settingsFile)), before);
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(controller.window()->isVisible());
    EXPECT_FALSE(mac.logged("✅ Relaunch script started — will reopen in 3s"));
}

TEST_F(ToolTabsTest, TheCommandLineTabDocumentsSixFlagsWithTheirExamples) {
    open();
    std::vector<std::string> examples;
    for (const auto* label : section(5)->findChildren<QLabel*>()) {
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
