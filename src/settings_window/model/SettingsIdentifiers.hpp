#pragma once

#include "settings/AppSettings.hpp"
#include "settings_window/model/LocalizedText.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace veltrane::settings_window {

// The four tabs that edit settings, in the order of the sidebar.
enum class SettingsTab { Main, Nudge, Branding, Major };

// How a settings value is edited, and so how it is shown and read back.
enum class ControlKind {
    Checkbox,
    Stepper,
    TextField,
    TimePicker,
    DatePicker,
    TextView,
    PathPicker,  // a file chosen in an open panel: the notifier, the logo, the notification icon
    ImagePicker, // a PNG, JPEG or TIFF image chosen in an open panel
    BundleList,
};

// The field of the settings tree that a control edits; its type gives the read-back rule.
using FieldRef = std::variant<bool*, std::optional<bool>*, std::int64_t*, std::string*,
                              std::optional<std::string>*, std::optional<plist::Date>*>;

struct StepperRange {
    std::int64_t minimum = 0;
    std::int64_t maximum = 0;
};

// A wrapping note below a row, at most `width` wide.
struct RowNote {
    LocalizedText text;
    int width = 0;
};

// How a row sets itself apart from the rows above it.
enum class RowOpening { Plain, Separator, TitledSeparator };

// One settings value the window edits, with everything its row shows. The identifier names the
// control everywhere: in the registry, as the widget's object name, and in the tests. A row
// without a label key shows its English text as it is.
struct SettingsIdentifier {
    std::string_view identifier;
    ControlKind kind = ControlKind::Checkbox;
    SettingsTab tab = SettingsTab::Main;
    int section = 0; // the tab's segment; 0 on a tab without segments
    LocalizedText label;
    FieldRef (*field)(settings::AppSettings&) = nullptr; // the field of element 0 of its array
    StepperRange range = {};
    int size = 0; // a text field's width, a text view's height
    std::string_view placeholder = {};
    RowNote note = {};
    RowOpening opening = RowOpening::Plain;
    LocalizedText title = {}; // of a titled separator
};

// A row whose kind its type carries, so that code naming one row by hand cannot misspell it or
// treat it as a control of another kind.
template <ControlKind Kind> struct Setting { const SettingsIdentifier& row; };

// Every row, the Main, Branding, Major and Nudge tabs each in the order of its rows.
std::span<const SettingsIdentifier* const> settingsIdentifiers();
const SettingsIdentifier* findSettingsIdentifier(std::string_view identifier);
// The rows of one segment of a tab, top to bottom.
std::vector<const SettingsIdentifier*> rowsOf(SettingsTab tab, int section);

// The companions of a control: a stepper's read-only value field and a picker's clear button.
std::string displayIdentifier(std::string_view identifier);
std::string clearIdentifier(std::string_view identifier);

// The table of rows, and handles for the rows that code names.
namespace setting {
namespace tree {
inline settings::MainSettings& main(settings::AppSettings& s) {
    return s.Main_Settings.front();
}
inline settings::BrandingSettings& branding(settings::AppSettings& s) {
    return s.Branding_Settings.front();
}
inline settings::MajorSettings& major(settings::AppSettings& s) {
    return s.Major_Settings.front();
}
inline settings::NudgeSettings& nudge(settings::AppSettings& s) {
    return s.Nudge_Settings.front();
}
inline settings::NudgeOptionalFeatures& features(settings::AppSettings& s) {
    return nudge(s).optionalFeatures;
}
} // namespace tree

using K = ControlKind;
using T = SettingsTab;
using S = settings::AppSettings;
inline constexpr StepperRange days{0, 365};
inline constexpr StepperRange seconds{0, 86400};
inline constexpr std::string_view scriptPlaceholder = "sh /path/to/script.sh";
inline constexpr int checkboxNoteWidth = 550;

// Every row, the Main, Branding, Major and Nudge tabs each in the order of its rows: adding a
// setting to the window is adding its row here.
// clang-format off
inline constexpr SettingsIdentifier rows[] = {
    {.identifier = "companyName", .kind = K::TextField, .tab = T::Main,
     .label = {"settings.main.companyName", "Company Name"},
     .field = [](S& s) -> FieldRef { return &tree::main(s).companyName; }, .size = 200},
    {.identifier = "enforceUpdateOnDay", .kind = K::Stepper, .tab = T::Main,
     .label = {"settings.main.enforceUpdateOnDay", "Enforce Update On Day"},
     .field = [](S& s) -> FieldRef { return &tree::main(s).enforceUpdateOnDay; }, .range = days},
    {.identifier = "dailyRunTime", .kind = K::TimePicker, .tab = T::Main,
     .label = {"settings.main.dailyRunTime", "Daily Run Time"},
     .field = [](S& s) -> FieldRef { return &tree::main(s).dailyRunTime; },
     .note = {{"settings.main.note",
               "Veltrane checks its API for macOS updates daily at the scheduled time, or as soon as "
               "possible after the Mac was offline. Enforcement date is based in days after the Mac's "
               "next macOS version release date (Veltran).\n\nUser notifications begin 30 days before "
               "enforcement, with reminders at 25, 20, 15, 10, 5, 4, 3, 2, and 1 days "
               "remaining.\n\nNudge enforces the update after the set amount of days. Veltrane does not "
               "utilize Nudge prior to the enforcement deadline. Veltrane will not upgrade the macOS to "
               "a newer branded release unless Major Mode is enabled."}, 500}},
    {.identifier = "enableEnrollmentGracePeriod", .kind = K::Checkbox, .tab = T::Main,
     .label = {"settings.main.enableEnrollmentGracePeriod", "Enable Enrollment Grace Period"},
     .field = [](S& s) -> FieldRef { return &tree::main(s).enableEnrollmentGracePeriod; },
     .opening = RowOpening::TitledSeparator,
     .title = {"settings.main.enrollmentHeader", "Enrollment Grace Period"}},
    {.identifier = "enrollmentGracePeriodDays", .kind = K::Stepper, .tab = T::Main,
     .label = {"settings.main.enrollmentGracePeriodDays", "Enrollment Grace Period Days"},
     .field = [](S& s) -> FieldRef { return &tree::main(s).enrollmentGracePeriodDays; }, .range = days},
    // Its note says what a system-level LaunchAgent does to it, when there is one (the Main tab).
    {.identifier = "enableVeltraneLaunchAgent", .kind = K::Checkbox, .tab = T::Main,
     .label = {"settings.main.enableVeltraneLaunchAgent", "Enable Veltrane Launch Agent"},
     .field = [](S& s) -> FieldRef { return &tree::main(s).enableVeltraneLaunchAgent; },
     .note = {{"settings.main.veltraneLaunchAgentNote",
               "        Keeps Veltrane open and running at all times. The Veltrane PPPC Profile "
               "allows its access and its notifications."}, checkboxNoteWidth},
     .opening = RowOpening::TitledSeparator, .title = {"settings.main.systemHeader", "System"}},
    {.identifier = "enableNudgeLaunchAgent", .kind = K::Checkbox, .tab = T::Main,
     .label = {"settings.main.enableNudgeLaunchAgent", "Enable Nudge Launch Agent"},
     .field = [](S& s) -> FieldRef { return &tree::main(s).enableNudgeLaunchAgent; },
     .note = {{"settings.main.nudgeLaunchAgentNote",
               "        More secure Nudge enforcement. The Veltrane PPPC Profile allows Veltrane's "
               "access and its notifications."}, checkboxNoteWidth}},
    {.identifier = "disableNudgeSoftwareUpdateMatch", .kind = K::Checkbox, .tab = T::Main,
     .label = {"settings.main.skipSoftwareUpdateValidation", "Skip Software Update Validation"},
     .field = [](S& s) -> FieldRef { return &tree::main(s).disableNudgeSoftwareUpdateMatch; },
     .note = {{"settings.main.skipValidationNote",
               "        Allows Nudge enforcement to continue even if Software Update has an error."},
              checkboxNoteWidth}},
    {.identifier = "disableNotifications", .kind = K::Checkbox, .tab = T::Main,
     .label = {"settings.main.disableNotifications", "Disable Notifications"},
     .field = [](S& s) -> FieldRef { return &tree::main(s).disableNotifications; },
     .note = {{"settings.main.disableNotificationsNote",
               "       Disables all Veltrane built-in standard notifications."}, checkboxNoteWidth}},
    {.identifier = "disableNudgeIntegration", .kind = K::Checkbox, .tab = T::Main,
     .label = {"settings.main.disableNudgeIntegration", "Disable Nudge Integration"},
     .field = [](S& s) -> FieldRef { return &tree::main(s).disableNudgeIntegration; },
     .note = {{"settings.main.disableNudgeIntegrationNote",
               "       Without Nudge, enforcement will be dependent upon a custom Past Due Command, MDM "
               "action, or DDM enforcement."}, checkboxNoteWidth}},
    {.identifier = "customPendingUpdateCommand", .kind = K::TextField, .tab = T::Main,
     .label = {"settings.main.customPendingUpdateCommand", "Custom Pending Update Command"},
     .field = [](S& s) -> FieldRef { return &tree::main(s).customPendingUpdateCommand; },
     .size = 300, .placeholder = scriptPlaceholder,
     .opening = RowOpening::TitledSeparator,
     .title = {"settings.main.customCommandsHeader", "Custom Commands"}},
    {.identifier = "customPastDueCommand", .kind = K::TextField, .tab = T::Main,
     .label = {"settings.main.customPastDueCommand", "Custom Past Due Command"},
     .field = [](S& s) -> FieldRef { return &tree::main(s).customPastDueCommand; },
     .size = 300, .placeholder = scriptPlaceholder,
     .note = {{"settings.main.commandNote",
               "Set your own shell, osascript, or IBM Notifier commands for custom enforcement "
               "actions.\n\nIf an update is available, either command will run in user space after an "
               "update check."}, 500}},

    // The key's spelling is the settings file's; the identifier spells the word right. Its caption
    // carries links (the Branding tab).
    {.identifier = "branding_customNotifierLocation", .kind = K::PathPicker, .tab = T::Branding,
     .label = {"settings.branding.notifierLocation", "Custom IBM Notifier Location:"},
     .field = [](S& s) -> FieldRef { return &tree::branding(s).customNotiferLocation; },
     .note = {{"settings.branding.notifierCaption",
               "If you would like the user notifications to be branded with your organization's "
               "logo, a {LINK1}custom rebranded IBM Notifier application{/LINK1} and {LINK2}custom "
               "PPPC notifications profile{/LINK2} can be supplied."}, 440}},
    {.identifier = "branding_customLogoLocation", .kind = K::PathPicker, .tab = T::Branding,
     .label = {"settings.branding.logoLocation", "Custom Nudge Logo Location:"},
     .field = [](S& s) -> FieldRef { return &tree::branding(s).customLogoLocation; },
     .note = {{"settings.branding.logoCaption",
               "Image file displayed as the logo inside Nudge during enforcement. JPG, PNG, or "
               "ICNS."}, 440}},
    {.identifier = "branding_customNotificationIconLocation", .kind = K::PathPicker, .tab = T::Branding,
     .label = {"settings.branding.notificationIcon", "Custom Notification Icon:"},
     .field = [](S& s) -> FieldRef { return &tree::branding(s).customNotificationIconLocation; },
     .note = {{"settings.branding.notificationIconCaption",
               "Additional branding or informational icon that can be added to the daily user "
               "notifications. JPG or PNG."}, 440}},
    {.identifier = "branding_customEnrollmentMessage", .kind = K::TextField, .tab = T::Branding,
     .label = {"settings.branding.enrollmentMessage", "Custom Enrollment Message:"},
     .field = [](S& s) -> FieldRef { return &tree::branding(s).customEnrollmentMessage; },
     .size = 300,
     .note = {{"settings.branding.enrollmentMessageCaption",
               "Customize the Enrollment Grace Period notification with a static message."}, 440}},

    // The Major tab places its General and Button Action rows itself: they show while a switch is on.
    {.identifier = "major_enableMajorMode", .kind = K::Checkbox, .tab = T::Major,
     .label = {"settings.major.enableMajorMode", "Enable Major Mode"},
     .field = [](S& s) -> FieldRef { return &tree::major(s).enableMajorMode; }},
    {.identifier = "majorVersionToEnforce", .kind = K::Stepper, .tab = T::Major,
     .label = {"settings.major.versionToEnforce", "Major Version To Enforce"},
     .field = [](S& s) -> FieldRef { return &tree::major(s).majorVersionToEnforce; },
     .range = {13, 99}},
    {.identifier = "major_enforceMajorReleaseDate", .kind = K::DatePicker, .tab = T::Major,
     .label = {"settings.major.enforceDate", "Enforce Date"},
     .field = [](S& s) -> FieldRef { return &tree::major(s).enforceMajorReleaseDate; }},
    {.identifier = "major_enableNudgeActionUpgradeButton", .kind = K::Checkbox, .tab = T::Major, .section = 2,
     .label = {"settings.major.enableUpgradeButton", "Enable Nudge Upgrade Button Action"},
     .field = [](S& s) -> FieldRef { return &tree::major(s).enableNudgeActionUpgradeButton; }},
    {.identifier = "major_nudgeActionURL", .kind = K::TextField, .tab = T::Major, .section = 2,
     .label = {"settings.major.nudgeActionURL", "Jamf Self Service or Munki URL"},
     .field = [](S& s) -> FieldRef { return &tree::major(s).nudgeActionURL; }, .size = 300},
    {.identifier = "major_update_language", .kind = K::TextField, .tab = T::Major, .section = 1,
     .label = {"settings.major.language", "Language"},
     .field = [](S& s) -> FieldRef { return &tree::nudge(s).updateElements_Major.language; },
     .size = 30},
    {.identifier = "major_update_mainHeader", .kind = K::TextField, .tab = T::Major, .section = 1,
     .label = {"settings.major.mainHeader", "Main Header"},
     .field = [](S& s) -> FieldRef { return &tree::nudge(s).updateElements_Major.mainHeader; },
     .size = 300},
    {.identifier = "major_update_subHeader", .kind = K::TextField, .tab = T::Major, .section = 1,
     .label = {"settings.major.subHeader", "Sub Header"},
     .field = [](S& s) -> FieldRef { return &tree::nudge(s).updateElements_Major.subHeader; },
     .size = 300},
    {.identifier = "major_update_mainContentText", .kind = K::TextView, .tab = T::Major, .section = 1,
     .label = {"settings.major.mainContentText", "Main Content Text"},
     .field = [](S& s) -> FieldRef { return &tree::nudge(s).updateElements_Major.mainContentText; },
     .size = 120},

    // The optional features' labels are plain English.
    {.identifier = "nudge_optional_acceptableApplicationBundleIDs", .kind = K::BundleList, .tab = T::Nudge,
     .label = {"", "Acceptable App Bundle IDs"},
     .field = [](S& s) -> FieldRef { return &tree::features(s).acceptableApplicationBundleIDs; }},
    {.identifier = "nudge_optional_blockedApplicationBundleIDs", .kind = K::BundleList, .tab = T::Nudge,
     .label = {"", "Blocked App Bundle IDs"},
     .field = [](S& s) -> FieldRef { return &tree::features(s).blockedApplicationBundleIDs; },
     .note = {{"settings.nudge.optionalFeatures.note",
               "Above are Nudge conditional access features which can block or allow apps during "
               "Past-Due enforcement. Veltrane recommends allowing videoconferencing apps, but "
               "blocking sensitive password apps for security, or utility apps which can be used to "
               "close and avoid Nudge."}, 480}},
    {.identifier = "nudge_optional_acceptableAssertionUsage", .kind = K::Checkbox, .tab = T::Nudge,
     .label = {"", "Acceptable Assertion Usage"},
     .field = [](S& s) -> FieldRef { return &tree::features(s).acceptableAssertionUsage; },
     .opening = RowOpening::Separator},
    {.identifier = "nudge_optional_acceptableCameraUsage", .kind = K::Checkbox, .tab = T::Nudge,
     .label = {"", "Acceptable Camera Usage"},
     .field = [](S& s) -> FieldRef { return &tree::features(s).acceptableCameraUsage; }},
    {.identifier = "nudge_optional_acceptableScreenSharingUsage", .kind = K::Checkbox, .tab = T::Nudge,
     .label = {"", "Acceptable Screen Sharing Usage"},
     .field = [](S& s) -> FieldRef { return &tree::features(s).acceptableScreenSharingUsage; }},
    {.identifier = "nudge_optional_aggressiveUserExperience", .kind = K::Checkbox, .tab = T::Nudge,
     .label = {"", "Aggressive User Experience"},
     .field = [](S& s) -> FieldRef { return &tree::features(s).aggressiveUserExperience; }},
    {.identifier = "nudge_optional_aggressiveUserFullScreenExperience", .kind = K::Checkbox, .tab = T::Nudge,
     .label = {"", "Aggressive User Full Screen Experience"},
     .field = [](S& s) -> FieldRef { return &tree::features(s).aggressiveUserFullScreenExperience; }},
    {.identifier = "nudge_optional_allowMovableWindowDuringAggressiveUserExperience", .kind = K::Checkbox, .tab = T::Nudge,
     .label = {"", "Allow Movable Window During Aggressive User Experience"},
     .field = [](S& s) -> FieldRef {
         return &tree::features(s).allowMovableWindowDuringAggressiveUserExperience;
     }},
    {.identifier = "nudge_optional_attemptToBlockApplicationLaunches", .kind = K::Checkbox, .tab = T::Nudge,
     .label = {"", "Attempt To Block Application Launches"},
     .field = [](S& s) -> FieldRef { return &tree::features(s).attemptToBlockApplicationLaunches; }},
    {.identifier = "nudge_optional_terminateApplicationsOnLaunch", .kind = K::Checkbox, .tab = T::Nudge,
     .label = {"", "Terminate Applications On Launch"},
     .field = [](S& s) -> FieldRef { return &tree::features(s).terminateApplicationsOnLaunch; }},
    {.identifier = "nudge_os_actionButtonText", .kind = K::TextField, .tab = T::Nudge, .section = 1,
     .label = {"settings.nudge.os.actionButtonText", "Action Button Text"},
     .field = [](S& s) -> FieldRef { return &tree::nudge(s).osVersionRequirements.actionButtonText; },
     .size = 150},
    {.identifier = "nudge_os_targetedOSVersionsRule", .kind = K::TextField, .tab = T::Nudge, .section = 1,
     .label = {"settings.nudge.os.targetedOSVersionsRule", "Targeted OS Versions Rule"},
     .field = [](S& s) -> FieldRef {
         return &tree::nudge(s).osVersionRequirements.targetedOSVersionsRule;
     }, .size = 150},
    {.identifier = "nudge_update_language", .kind = K::TextField, .tab = T::Nudge, .section = 2,
     .label = {"settings.nudge.update.language", "Language"},
     .field = [](S& s) -> FieldRef { return &tree::nudge(s).updateElements.language; }, .size = 30},
    {.identifier = "nudge_update_mainHeader", .kind = K::TextField, .tab = T::Nudge, .section = 2,
     .label = {"settings.nudge.update.mainHeader", "Main Header"},
     .field = [](S& s) -> FieldRef { return &tree::nudge(s).updateElements.mainHeader; }, .size = 300},
    {.identifier = "nudge_update_subHeader", .kind = K::TextField, .tab = T::Nudge, .section = 2,
     .label = {"settings.nudge.update.subHeader", "Sub Header"},
     .field = [](S& s) -> FieldRef { return &tree::nudge(s).updateElements.subHeader; }, .size = 300},
    {.identifier = "nudge_update_mainContentText", .kind = K::TextView, .tab = T::Nudge, .section = 2,
     .label = {"settings.nudge.update.mainContentText", "Main Content Text"},
     .field = [](S& s) -> FieldRef { return &tree::nudge(s).updateElements.mainContentText; },
     .size = 120},
    {.identifier = "nudge_ux_elapsedRefreshCycle", .kind = K::Stepper, .tab = T::Nudge, .section = 3,
     .label = {"settings.nudge.ux.elapsedRefreshCycle", "Elapsed Refresh Cycle (Seconds)"},
     .field = [](S& s) -> FieldRef { return &tree::nudge(s).userExperience.elapsedRefreshCycle; },
     .range = seconds},
    {.identifier = "nudge_ux_nudgeNagInterval", .kind = K::Stepper, .tab = T::Nudge, .section = 3,
     .label = {"settings.nudge.ux.nagInterval", "Nudge Nag Interval (Seconds)"},
     .field = [](S& s) -> FieldRef { return &tree::nudge(s).userExperience.nudgeNagInterval; },
     .range = seconds},
    {.identifier = "nudge_ux_noTimers", .kind = K::Checkbox, .tab = T::Nudge, .section = 3,
     .label = {"settings.nudge.ux.noTimers", "No Timers"},
     .field = [](S& s) -> FieldRef { return &tree::nudge(s).userExperience.noTimers; }},
    {.identifier = "nudge_ui_screenShotDarkPath", .kind = K::ImagePicker, .tab = T::Nudge, .section = 4,
     .label = {"settings.nudge.ui.screenshotDarkPath", "Screenshot Dark Path"},
     .field = [](S& s) -> FieldRef { return &tree::nudge(s).userInterface.screenShotDarkPath; }},
    {.identifier = "nudge_ui_screenShotLightPath", .kind = K::ImagePicker, .tab = T::Nudge, .section = 4,
     .label = {"settings.nudge.ui.screenshotLightPath", "Screenshot Light Path"},
     .field = [](S& s) -> FieldRef { return &tree::nudge(s).userInterface.screenShotLightPath; }},
    {.identifier = "nudge_ui_simpleMode", .kind = K::Checkbox, .tab = T::Nudge, .section = 4,
     .label = {"settings.nudge.ui.simpleMode", "Simple Mode"},
     .field = [](S& s) -> FieldRef { return &tree::nudge(s).userInterface.simpleMode; }},
    {.identifier = "nudge_ui_singleQuitButton", .kind = K::Checkbox, .tab = T::Nudge, .section = 4,
     .label = {"settings.nudge.ui.singleQuitButton", "Single Quit Button"},
     .field = [](S& s) -> FieldRef { return &tree::nudge(s).userInterface.singleQuitButton; }},
};
// clang-format on

// Not defined: a handle whose row is not in the table calls it, which no constant can.
void noSuchSettingsRow();

// The row of the table under the identifier and of the kind; any other fails to compile.
template <ControlKind Kind> consteval Setting<Kind> named(std::string_view identifier) {
    for (const auto& row : rows) {
        if (row.identifier == identifier && row.kind == Kind) {
            return {row};
        }
    }
    noSuchSettingsRow();
    return {rows[0]};
}

// The rows that a tab places, or looks up, by hand.
inline constexpr auto enableVeltraneLaunchAgent = named<K::Checkbox>("enableVeltraneLaunchAgent");
inline constexpr auto branding_customNotifierLocation =
    named<K::PathPicker>("branding_customNotifierLocation");
inline constexpr auto major_enableMajorMode = named<K::Checkbox>("major_enableMajorMode");
inline constexpr auto majorVersionToEnforce = named<K::Stepper>("majorVersionToEnforce");
inline constexpr auto major_enforceMajorReleaseDate =
    named<K::DatePicker>("major_enforceMajorReleaseDate");
inline constexpr auto major_enableNudgeActionUpgradeButton =
    named<K::Checkbox>("major_enableNudgeActionUpgradeButton");
inline constexpr auto major_nudgeActionURL = named<K::TextField>("major_nudgeActionURL");

} // namespace setting

} // namespace veltrane::settings_window
