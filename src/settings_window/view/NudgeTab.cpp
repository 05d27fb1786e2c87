#include "agent/LinkAddresses.hpp"
#include "engine/NotifierDialogs.hpp"
#include "settings_window/view/Segments.hpp"
#include "settings_window/view/SettingsRows.hpp"
#include "settings_window/view/SettingsTabs.hpp"
#include "settings_window/view/TabParts.hpp"

#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace veltrane::settings_window {
namespace {

void optionalFeatures(const TabContext& tab, SettingsRows& rows) {
    rows.bundleList("nudge_optional_acceptableApplicationBundleIDs", "Acceptable App Bundle IDs");
    rows.bundleList("nudge_optional_blockedApplicationBundleIDs", "Blocked App Bundle IDs");
    rows.add(parts::note(
        tab.text({"settings.nudge.optionalFeatures.note",
                  "Above are Nudge conditional access features which can block or allow apps "
                  "during Past-Due enforcement. Veltrane recommends allowing videoconferencing "
                  "apps, but blocking sensitive password apps for security, or utility apps which "
                  "can be used to close and avoid Nudge."}),
        480));
    rows.add(parts::separator());
    for (const auto& [identifier, title] : {
             std::pair{"nudge_optional_acceptableAssertionUsage", "Acceptable Assertion Usage"},
             {"nudge_optional_acceptableCameraUsage", "Acceptable Camera Usage"},
             {"nudge_optional_acceptableScreenSharingUsage", "Acceptable Screen Sharing Usage"},
             {"nudge_optional_aggressiveUserExperience", "Aggressive User Experience"},
             {"nudge_optional_aggressiveUserFullScreenExperience",
              "Aggressive User Full Screen Experience"},
             {"nudge_optional_allowMovableWindowDuringAggressiveUserExperience",
              "Allow Movable Window During Aggressive User Experience"},
             {"nudge_optional_attemptToBlockApplicationLaunches",
              "Attempt To Block Application Launches"},
             {"nudge_optional_terminateApplicationsOnLaunch", "Terminate Applications On Launch"},
         }) {
        rows.checkbox(identifier, title);
    }
}

void osVersion(const TabContext& tab, SettingsRows& rows) {
    rows.textField("nudge_os_actionButtonText",
                   tab.text({"settings.nudge.os.actionButtonText", "Action Button Text"}), 150);
    rows.textField(
        "nudge_os_targetedOSVersionsRule",
        tab.text({"settings.nudge.os.targetedOSVersionsRule", "Targeted OS Versions Rule"}), 150);
}

void updateElements(const TabContext& tab, SettingsRows& rows) {
    rows.textField("nudge_update_language",
                   tab.text({"settings.nudge.update.language", "Language"}), 30);
    rows.textField("nudge_update_mainHeader",
                   tab.text({"settings.nudge.update.mainHeader", "Main Header"}), 300);
    rows.textField("nudge_update_subHeader",
                   tab.text({"settings.nudge.update.subHeader", "Sub Header"}), 300);
    rows.textView("nudge_update_mainContentText",
                  tab.text({"settings.nudge.update.mainContentText", "Main Content Text"}), 120);
}

void userExperience(const TabContext& tab, SettingsRows& rows) {
    rows.stepper("nudge_ux_elapsedRefreshCycle", tab.text({"settings.nudge.ux.elapsedRefreshCycle",
                                                           "Elapsed Refresh Cycle (Seconds)"}));
    rows.stepper("nudge_ux_nudgeNagInterval",
                 tab.text({"settings.nudge.ux.nagInterval", "Nudge Nag Interval (Seconds)"}));
    rows.checkbox("nudge_ux_noTimers", tab.text({"settings.nudge.ux.noTimers", "No Timers"}));
}

void userInterface(const TabContext& tab, SettingsRows& rows) {
    rows.pathPicker("nudge_ui_screenShotDarkPath",
                    tab.text({"settings.nudge.ui.screenshotDarkPath", "Screenshot Dark Path"}));
    rows.pathPicker("nudge_ui_screenShotLightPath",
                    tab.text({"settings.nudge.ui.screenshotLightPath", "Screenshot Light Path"}));
    rows.checkbox("nudge_ui_simpleMode", tab.text({"settings.nudge.ui.simpleMode", "Simple Mode"}));
    rows.checkbox("nudge_ui_singleQuitButton",
                  tab.text({"settings.nudge.ui.singleQuitButton", "Single Quit Button"}));
}

} // namespace

QWidget* createNudgeTab(const TabContext& tab) {
    auto* root = new QWidget;
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 10, 0, 0);
    layout->setSpacing(0);

    auto* content = new QWidget;
    auto* stack = parts::tabColumn(content);
    std::vector<QWidget*> sections;
    for (auto* build :
         {optionalFeatures, osVersion, updateElements, userExperience, userInterface}) {
        auto* section = new QWidget;
        SettingsRows rows(tab, parts::column(section, 8));
        build(tab, rows);
        stack->addWidget(section);
        sections.push_back(section);
    }
    stack->addStretch();

    auto* segments = segmentedControl(
        "nudgeSegments",
        {tab.text({"settings.nudge.segment.optionalFeatures", "Optional Features"}),
         tab.text({"settings.nudge.segment.osVersion", "OS Version"}),
         tab.text({"settings.nudge.segment.updateElements", "Update Elements"}),
         tab.text({"settings.nudge.segment.userExperience", "User Experience"}),
         tab.text({"settings.nudge.segment.userInterface", "User Interface"})},
        sections);
    layout->addWidget(segments, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    layout->addWidget(
        parts::header(tab.text({"settings.nudge.documentationHeader", "Nudge Documentation"})), 0,
        Qt::AlignHCenter);
    layout->addSpacing(6);
    // Usable in Managed Mode too: it only opens a page.
    auto* wiki = new QPushButton(tab.text({"settings.nudge.wikiButton", "Open the Nudge Wiki"}));
    parts::identify(wiki, "openNudgeWiki");
    QObject::connect(wiki, &QPushButton::clicked, wiki, [&mac = tab.mac] {
        engine::openPath(mac, std::string(agent::nudgeWikiAddress));
    });
    layout->addWidget(wiki, 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    layout->addWidget(parts::scrolling(content), 1);
    return root;
}

} // namespace veltrane::settings_window
