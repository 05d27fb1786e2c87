#include "agent/UserLaunchAgent.hpp"
#include "settings_window/view/HelpPopover.hpp"
#include "settings_window/view/SettingsRows.hpp"
#include "settings_window/view/SettingsTabs.hpp"
#include "settings_window/view/TabParts.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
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
    SettingsRows rows(tab, stack);
    const auto note = [&](LocalizedText text, int width) {
        auto* label = parts::note(tab.text(text), width);
        stack->addWidget(label);
        return label;
    };
    const auto section = [&](LocalizedText title) {
        stack->addWidget(parts::separator());
        stack->addWidget(parts::header(tab.text(title)));
    };

    auto* headerRow = new QHBoxLayout;
    headerRow->setSpacing(6);
    auto* header = parts::header(tab.text({"settings.main.header", "Main Settings"}));
    header->setToolTip(tab.text(infoText));
    headerRow->addWidget(header);
    headerRow->addWidget(helpButton(tab.text(infoText)));
    headerRow->addStretch();
    stack->addLayout(headerRow);

    rows.textField("companyName", tab.text({"settings.main.companyName", "Company Name"}), 200);
    rows.stepper("enforceUpdateOnDay",
                 tab.text({"settings.main.enforceUpdateOnDay", "Enforce Update On Day"}));
    rows.timePicker("dailyRunTime", tab.text({"settings.main.dailyRunTime", "Daily Run Time"}));
    note({"settings.main.note",
          "Veltrane checks its API for macOS updates daily at the scheduled time, or as soon as "
          "possible after the Mac was offline. Enforcement date is based in days after the Mac's "
          "next macOS version release date (Veltran).\n\nUser notifications begin 30 days before "
          "enforcement, with reminders at 25, 20, 15, 10, 5, 4, 3, 2, and 1 days "
          "remaining.\n\nNudge enforces the update after the set amount of days. Veltrane does not "
          "utilize Nudge prior to the enforcement deadline. Veltrane will not upgrade the macOS to "
          "a newer branded release unless Major Mode is enabled."},
         500);

    section({"settings.main.enrollmentHeader", "Enrollment Grace Period"});
    rows.checkbox(
        "enableEnrollmentGracePeriod",
        tab.text({"settings.main.enableEnrollmentGracePeriod", "Enable Enrollment Grace Period"}));
    rows.stepper("enrollmentGracePeriodDays", tab.text({"settings.main.enrollmentGracePeriodDays",
                                                        "Enrollment Grace Period Days"}));

    section({"settings.main.systemHeader", "System"});
    auto* launchAgent = rows.checkbox(
        "enableVeltraneLaunchAgent",
        tab.text({"settings.main.enableVeltraneLaunchAgent", "Enable Veltrane Launch Agent"}));
    // A system-level LaunchAgent manages the application; the switch only shows its value then.
    if (agent::systemLaunchAgentExists(tab.mac)) {
        launchAgent->setEnabled(false);
        auto* disabled = note({"settings.main.launchAgentDisabledNote",
                               "        (Setting Disabled - System-Level Launch Agent Detected.)"},
                              550);
        disabled->setEnabled(false);
    } else {
        note({"settings.main.veltraneLaunchAgentNote",
              "        Keeps Veltrane open and running at all times. Enforce this setting with the "
              "Veltrane PPPC Profile."},
             550);
    }
    rows.checkbox("enableNudgeLaunchAgent",
                  tab.text({"settings.main.enableNudgeLaunchAgent", "Enable Nudge Launch Agent"}));
    note({"settings.main.nudgeLaunchAgentNote",
          "        More secure Nudge enforcement. Enforce this setting with the Veltrane PPPC "
          "Profile."},
         550);
    rows.checkbox("disableNudgeSoftwareUpdateMatch",
                  tab.text({"settings.main.skipSoftwareUpdateValidation",
                            "Skip Software Update Validation"}));
    note({"settings.main.skipValidationNote",
          "        Allows Nudge enforcement to continue even if Software Update has an error."},
         550);
    rows.checkbox("disableNotifications",
                  tab.text({"settings.main.disableNotifications", "Disable Notifications"}));
    note({"settings.main.disableNotificationsNote",
          "       Disables all Veltrane built-in standard notifications."},
         550);
    rows.checkbox("disableNudgeIntegration",
                  tab.text({"settings.main.disableNudgeIntegration", "Disable Nudge Integration"}));
    note({"settings.main.disableNudgeIntegrationNote",
          "       Without Nudge, enforcement will be dependent upon a custom Past Due Command, MDM "
          "action, or DDM enforcement."},
         550);

    section({"settings.main.customCommandsHeader", "Custom Commands"});
    for (const auto& [identifier, label] :
         {std::pair{"customPendingUpdateCommand",
                    LocalizedText{"settings.main.customPendingUpdateCommand",
                                  "Custom Pending Update Command"}},
          std::pair{"customPastDueCommand", LocalizedText{"settings.main.customPastDueCommand",
                                                          "Custom Past Due Command"}}}) {
        rows.textField(identifier, tab.text(label), 300)
            ->setPlaceholderText("sh /path/to/script.sh");
    }
    note({"settings.main.commandNote",
          "Set your own shell, osascript, or IBM Notifier commands for custom enforcement "
          "actions.\n\nIf an update is available, either command will run in user space after an "
          "update check."},
         500);
    stack->addStretch();
    return parts::scrolling(content);
}

} // namespace veltrane::settings_window
