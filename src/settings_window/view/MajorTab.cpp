/*
 * Builds the Major settings tab as three sections stacked in one scrolling column, with a
 * segmented control above it that shows one section at a time. The sections are the Major Mode
 * switch with its version and date rows and a closing note, the Nudge major update elements, and
 * the Nudge major button action. The switch drives the rest. While it is off, the version and date
 * rows are hidden, the control goes back to the first segment, and the other two segments are
 * disabled. In the button action section, the URL row is shown only while the upgrade button
 * checkbox is checked. SettingsRows returns null for a setting whose model is not registered, so
 * each widget that is wired up later is checked first.
 */
#include "settings_window/view/Segments.hpp"
#include "settings_window/view/SettingsRows.hpp"
#include "settings_window/view/SettingsTabs.hpp"
#include "settings_window/view/TabParts.hpp"

#include <QCheckBox>
#include <QTabBar>
#include <QVBoxLayout>

namespace veltrane::settings_window {
namespace {

// The switch, the version and date rows it shows, and the explanation at the bottom.
QWidget* general(const TabContext& tab, QCheckBox*& majorMode, QWidget*& majorSettings) {
    auto* section = new QWidget;
    auto* layout = parts::column(section, 10);
    SettingsRows rows(tab, layout);
    // The switch is handed back to the caller, which ties the segments to it; it stays null when
    // no row is built for the setting.
    majorMode = rows.add(setting::major_enableMajorMode);
    // The version and date rows get a widget of their own so the caller can hide them together
    // while Major Mode is off.
    majorSettings = new QWidget;
    SettingsRows settingsRows(tab, parts::column(majorSettings, 10));
    settingsRows.add(setting::majorVersionToEnforce);
    settingsRows.add(setting::major_enforceMajorReleaseDate);
    layout->addWidget(majorSettings);

    // This stretch pushes the separator, header and note to the bottom of the section, which works
    // because the caller gives the section the tab's spare height.
    layout->addStretch();
    layout->addSpacing(10);
    layout->addWidget(parts::separator());
    layout->addWidget(parts::header(tab.text({"settings.major.noteHeader", "Major Mode"})));
    layout->addWidget(parts::note(
        tab.text({"settings.major.noteBody",
                  "With Major Mode, you set the enforcement date for a desired macOS release. "
                  "Veltrane will attempt daily to automatically download the desired macOS "
                  "Installer from Apple in the background. If the installer download is "
                  "successful, user notifications begin 30 days before enforcement, with reminders "
                  "at 25, 20, 15, 10, 5, 4, 3, 2, and 1 days remaining.\n\nIf Major Mode "
                  "encounters any errors, or if the Mac is already upgraded to the desired "
                  "release, Veltrane will fall back to a standard minor update run.\n\nPotential "
                  "errors: device does not support desired macOS, not enough free disk space, "
                  "installer download interrupted, macOS softwareupdate binary malfunctioning."}),
        480));
    return section;
}

// Holds the rows listed for section 1 of the Major tab; the trailing stretch keeps them at the
// top.
QWidget* updateElements(const TabContext& tab) {
    auto* section = new QWidget;
    auto* layout = parts::column(section, 8);
    SettingsRows(tab, layout).addSection(SettingsTab::Major, 1);
    layout->addStretch();
    return section;
}

// Holds the upgrade button checkbox and, below it, the URL row, which only matters while the
// checkbox is checked.
QWidget* buttonAction(const TabContext& tab) {
    auto* section = new QWidget;
    auto* layout = parts::column(section, 10);
    SettingsRows rows(tab, layout);
    auto* upgradeButton = rows.add(setting::major_enableNudgeActionUpgradeButton);
    auto* urlStack = new QWidget;
    urlStack->setObjectName("major_buttonAction_urlStack");
    SettingsRows(tab, parts::column(urlStack, 10)).add(setting::major_nudgeActionURL);
    // The URL row's visibility is set before any toggle: it is hidden when the checkbox is
    // unchecked or was never built.
    urlStack->setHidden(!upgradeButton || !upgradeButton->isChecked());
    layout->addWidget(urlStack);
    // Without the checkbox there is nothing to follow, so the URL row stays hidden for good.
    if (upgradeButton) {
        QObject::connect(upgradeButton, &QCheckBox::toggled, urlStack,
                         [urlStack](bool on) { urlStack->setHidden(!on); });
    }
    layout->addStretch();
    return section;
}

} // namespace

QWidget* createMajorSettingsTab(const TabContext& tab) {
    auto* root = new QWidget;
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 10, 0, 0);
    layout->setSpacing(10);

    auto* content = new QWidget;
    auto* stack = parts::tabColumn(content);
    QCheckBox* majorMode = nullptr;
    QWidget* majorSettings = nullptr;
    // The order of the sections fixes the segment indices: 0 is General, and 1 and 2 are the Nudge
    // segments enabled by followMajorMode.
    const std::vector<QWidget*> sections{general(tab, majorMode, majorSettings),
                                         updateElements(tab), buttonAction(tab)};
    // The one shown fills the tab, so that the General note stands at its bottom.
    for (auto* section : sections) {
        stack->addWidget(section, 1);
    }

    auto* segments = segmentedControl(
        "majorSegments", tab.text({"settings.major.segmentsName", "Major Settings Section"}),
        {tab.text({"settings.major.segment.general", "General"}),
         tab.text({"settings.major.segment.updateElements", "Nudge Major Update Elements"}),
         tab.text({"settings.major.segment.buttonAction", "Nudge Major Button Action"})},
        sections);
    // The Nudge segments only mean something while Major Mode is on.
    const auto followMajorMode = [segments, majorSettings, sections](bool on) {
        // majorSettings is never null here, because general always creates it.
        majorSettings->setHidden(!on);
        if (!on) {
            segments->setCurrentIndex(0);
            // General is also shown directly, not only through the bar's currentChanged signal,
            // which Qt emits only when the index actually changes.
            showSubSection(0, sections);
        }
        segments->setTabEnabled(1, on);
        segments->setTabEnabled(2, on);
    };
    // This runs once at build time so the loaded value sets the initial state. A switch that was
    // not built counts as off, which leaves segments 1 and 2 disabled.
    followMajorMode(majorMode && majorMode->isChecked());
    if (majorMode) {
        // The connection uses segments as its context, so it ends when the bar is destroyed.
        QObject::connect(majorMode, &QCheckBox::toggled, segments, followMajorMode);
    }

    layout->addWidget(segments, 0, Qt::AlignHCenter);
    // The stretch factor 1 gives the scroll area all of the root's spare height; the segmented
    // control keeps its natural size.
    layout->addWidget(parts::scrolling(content), 1);
    return root;
}

} // namespace veltrane::settings_window
