#include "agent/UserLaunchAgent.hpp"
#include "settings_window/view/HelpPopover.hpp"
#include "settings_window/view/SettingsRows.hpp"
#include "settings_window/view/SettingsTabs.hpp"
#include "settings_window/view/TabParts.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltrane::settings_window {
namespace {

constexpr LocalizedText infoText{
    "settings.main.infoPopover",
    "How to Test Veltrane:\n\n    1.    A macOS update must be available on the Mac running "
    "Veltrane. If no update is available, wait for a new update to be released or use another Mac "
    "with an available update.\n\n    2.    Disable the Enrollment Grace Period if needed.\n\n    "
    "3.    Adjust the “Enforce Update On Day” setting, save the changes, then run various “Check "
    "for macOS Updates” from the menu bar item.\n\n    4.    An enforcement date will be "
    "determined statically using the next available macOS release date from the running macOS. "
    "Subequent macOS releases will not reset the count. Continue changing the “Enforce Update On "
    "Day” value to test countdowns and past-due enforcement behavior.\n\n    5.    When testing "
    "Past Due enforcement, you may close Nudge using the “Clear Nudge” tool in Settings → "
    "Help.\n\n    6.    To test a major new macOS Release Upgrade, the Mac running Veltrane must "
    "be eligble for a newer macOS release. Enable Major Mode in Settings --> Major Settings with a "
    "set enforcement version and date, then run various \"Check for MacOS Updates\" to see "
    "results.\n\n    7.    After testing, configure your final settings and export them from "
    "Settings → Export Settings for USB thumb drive or MDM deployment. Deploying the .plist file "
    "will enable Managed Mode on devices."};

} // namespace

QWidget* createMainSettingsTab(const TabContext& tab) {
    auto* content = new QWidget;
    auto* stack = parts::tabColumn(content);

    auto* headerRow = new QHBoxLayout;
    headerRow->setSpacing(6);
    auto* header = parts::header(tab.text({"settings.main.header", "Main Settings"}));
    header->setToolTip(tab.text(infoText));
    headerRow->addWidget(header);
    headerRow->addWidget(helpButton(tab.text(infoText)));
    headerRow->addStretch();
    stack->addLayout(headerRow);

    SettingsRows rows(tab, stack);
    rows.addSection(SettingsTab::Main, 0);
    // A system-level LaunchAgent manages the application; the switch only shows its value then.
    auto* launchAgent = rows.control(setting::enableVeltraneLaunchAgent);
    if (launchAgent && agent::systemLaunchAgentExists(tab.mac)) {
        launchAgent->setEnabled(false);
        auto* note = rows.note(setting::enableVeltraneLaunchAgent);
        note->setText(
            tab.text({"settings.main.launchAgentDisabledNote",
                      "        (Setting Disabled - System-Level Launch Agent Detected.)"}));
        note->setEnabled(false);
    }
    stack->addStretch();
    return parts::scrolling(content);
}

} // namespace veltrane::settings_window
