#include "tools/tabs/ToolTabs.hpp"

#include "FakePrompts.hpp"
#include "ToolHost.hpp"
#include "settings/DefaultSettings.hpp"
#include "testkit/MacWithStandIns.hpp"
#include "tools/Links.hpp"
#include "tools/tabs/QtToolPrompts.hpp"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace veltrane::tools::tabs {
namespace {

using testing::callByThisProcess;
using testing::MacWithStandIns;

const std::string settingsFile =
    "/Users/alice/Library/Preferences/com.dorvik.veltrane.settings.plist";
const std::string desktop = "/Users/alice/Desktop";

// Runs the main loop until the condition holds, for at most ten seconds.
bool waitFor(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        QTest::qWait(10);
    }
    return true;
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

class ToolTabsTest : public ::testing::Test {
protected:
    ToolTabsTest() {
        std::filesystem::create_directories(mac.onHost(desktop));
        host.controls = settings::defaultSettings(plist::Date{800000000});
        host.presented = {host.controls, settingsFile, true};
        testing::writeFile(mac.onHost(settingsFile), "the edited settings");
        window.resize(760, 560);
        new QVBoxLayout(&window);
        window.show();
    }
    ~ToolTabsTest() override {
        for (auto* widget : QApplication::topLevelWidgets()) {
            if (widget != &window && qobject_cast<QDialog*>(widget)) {
                delete widget;
            }
        }
    }

    // Shows the tab in the window, in place of the one before.
    QWidget* show(const std::function<QWidget*(ToolActions&)>& create) {
        delete shown;
        shown = create(actions);
        window.layout()->addWidget(shown);
        return shown;
    }
    void press(const char* action) {
        auto* pressed = shown->findChild<QPushButton*>(action);
        ASSERT_NE(pressed, nullptr) << action;
        QTest::mouseClick(pressed, Qt::LeftButton);
    }
    // Answers the open panel with a Mac path.
    void choose(const std::string& path, const std::string& title) {
        auto* panel = openWindow<QFileDialog>("toolFilePanel");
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
        auto* alert = openWindow<QMessageBox>("toolAlert");
        if (alert == nullptr) {
            ADD_FAILURE() << "no alert";
            return {};
        }
        EXPECT_EQ(alert->windowModality(), Qt::WindowModal) << "a sheet on the window";
        EXPECT_EQ(alert->buttons().size(), 1);
        const auto text = alert->text().toStdString();
        QTest::mouseClick(alert->buttons().front(), Qt::LeftButton);
        return text;
    }

    MacWithStandIns mac;
    platform::Platform platform = mac.platform();
    testing::ToolHost host;
    QWidget window;
    QtToolPrompts prompts{platform, &window};
    ToolActions actions{host.context(platform), prompts};
    QWidget* shown = nullptr;
};

TEST_F(ToolTabsTest, ManagedModeDisablesExactlyTheTwoExportsAndReset) {
    const std::set<std::string> gated = {"exportSettings", "exportAsPKG",
                                         "resetVeltraneSettingsTapped"};
    for (const bool editable : {true, false}) {
        SCOPED_TRACE(editable ? "editable" : "Managed Mode");
        host.presented.isEditable = editable;
        std::map<std::string, bool> states;
        for (const auto& section : toolSections()) {
            states.merge(buttonStates(show(section.create)));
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
    const struct {
        const char* action;
        QWidget* (*tab)(ToolActions&);
        std::optional<std::pair<std::string, std::string>> panel; // title, Mac path chosen
        std::string alert;
        std::function<bool()> done;
    } cases[] = {
        {"exportSettings", createExportTab,
         std::pair{"Export Settings", desktop + "/exported.plist"}, "Export Successful",
         [&] { return std::filesystem::exists(mac.onHost(desktop + "/exported.plist")); }},
        {"exportAsPKG", createExportTab,
         std::pair{"Export as Installer Package", desktop + "/Settings.pkg"}, "Export Successful",
         [&] { return std::filesystem::exists(mac.onHost(desktop + "/Settings.pkg")); }},
        {"generateLaunchAgentPKG", createExtrasTab,
         std::pair{"Generate Launch Agent Package", desktop + "/Agent.pkg"}, "Export Successful",
         [&] { return std::filesystem::exists(mac.onHost(desktop + "/Agent.pkg")); }},
        {"generateHeadlessLaunchAgentPKG", createExtrasTab,
         std::pair{"Generate Headless Launch Agent Package", desktop + "/Headless.pkg"},
         "Export Successful",
         [&] { return std::filesystem::exists(mac.onHost(desktop + "/Headless.pkg")); }},
        {"exportVeltraneProfile", createExtrasTab,
         std::pair{"Export Veltrane Profile", desktop + "/Full.mobileconfig"}, "Export Successful",
         [&] { return std::filesystem::exists(mac.onHost(desktop + "/Full.mobileconfig")); }},
        {"exportNotificationsProfile", createExtrasTab,
         std::pair{"Export Notifications Profile", desktop + "/Notifications.mobileconfig"},
         "Export Successful",
         [&] {
             return std::filesystem::exists(mac.onHost(desktop + "/Notifications.mobileconfig"));
         }},
        {"exportMDMScripts", createExtrasTab, std::pair{"Choose Export Location", desktop},
         "Export Successful",
         [&] {
             return std::filesystem::exists(mac.onHost(desktop + "/Veltrane MDM Scripts/Scripts"));
         }},
        {"installNotificationsProfile", createExtrasTab, std::nullopt, "",
         [&] { return mac.logged("✅ Notifications profile opened for installation"); }},
        {"clearNudge", createHelpTab, std::nullopt, "Nudge Cleared",
         [&] { return mac.logged("✅ Nudge cleared via Clear Nudge button"); }},
        {"checkForAppUpdates", createHelpTab, std::nullopt, "",
         [&] { return host.updateChecks == 1; }},
        {"openVeltraneDocumentation", createHelpTab, std::nullopt, "",
         [&] {
             const auto calls = mac.calls();
             return std::ranges::find(
                        calls,
                        callByThisProcess("/usr/bin/open", {std::string(documentationAddress)})) !=
                    calls.end();
         }},
        {"openSupportEmail", createHelpTab, std::nullopt, "",
         [&] {
             const auto calls = mac.calls();
             return std::ranges::find(
                        calls, callByThisProcess("/usr/bin/open",
                                                 {std::string(supportMailAddress)})) != calls.end();
         }},
        {"launchVeltraneUninstaller", createHelpTab, std::nullopt, "",
         [&] { return mac.logged("✅ Veltrane Uninstaller script completed successfully"); }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.action);
        show(row.tab);
        press(row.action);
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

TEST_F(ToolTabsTest, AConfirmedResetWritesTheDefaultsAndQuitsAfterAFewTenthsOfASecond) {
    show(createHelpTab);
    press("resetVeltraneSettingsTapped");
    auto* question = openWindow<QMessageBox>("toolConfirmation");
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text().toStdString(), "Reset Veltrane Settings?");
    EXPECT_EQ(question->windowModality(), Qt::WindowModal);
    const auto started = std::chrono::steady_clock::now();
    QTest::mouseClick(buttonTitled(question, "Reset"), Qt::LeftButton);
    EXPECT_NE(testing::readText(mac.onHost(settingsFile)), "the edited settings");
    EXPECT_EQ(host.relaunches, 1);
    EXPECT_EQ(host.posted, std::vector<std::string>{"triggerRunOnceAfterSettingsSave"});
    EXPECT_EQ(host.quits, 0);
    ASSERT_TRUE(waitFor([&] { return host.quits == 1; }));
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300));
}

TEST_F(ToolTabsTest, ACancelledResetChangesNothing) {
    show(createHelpTab);
    press("resetVeltraneSettingsTapped");
    auto* question = openWindow<QMessageBox>("toolConfirmation");
    ASSERT_NE(question, nullptr);
    QTest::mouseClick(buttonTitled(question, "Cancel"), Qt::LeftButton);
    EXPECT_EQ(testing::readText(mac.onHost(settingsFile)), "the edited settings");
    EXPECT_EQ(host.relaunches + host.quits + host.windowsClosed, 0);
}

TEST_F(ToolTabsTest, TheCommandLineTabDocumentsSixFlagsWithTheirExamples) {
    show(createCommandLineTab);
    std::vector<std::string> examples;
    for (const auto* label : shown->findChildren<QLabel*>()) {
        if (label->font().fixedPitch() || label->text().startsWith("veltrane ")) {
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
