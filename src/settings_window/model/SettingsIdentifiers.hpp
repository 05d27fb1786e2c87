#pragma once

#include "settings/AppSettings.hpp"
#include "settings_window/model/LocalizedText.hpp"
#include "settings_window/model/SettingsFields.hpp"

#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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

// What a row shows besides its control.
struct RowLayout {
    int section = 0; // the tab's segment; 0 on a tab without segments
    LocalizedText label;
    StepperRange range = {};
    int size = 0; // a text field's width, a text view's height
    std::string_view placeholder = {};
    RowNote note = {};
    RowOpening opening = RowOpening::Plain;
    LocalizedText title = {}; // of a titled separator
};

// One settings value the window edits, with everything its row shows. The identifier names the
// control everywhere: in the registry, as the widget's object name, and in the tests. A row
// without a label key shows its English text as it is.
struct SettingsRow : RowLayout {
    SettingsTab tab = SettingsTab::Main; // its dictionary's (Place)
    std::string_view identifier;         // from the key path (identifierFor)
    ControlKind kind = ControlKind::Checkbox;
    std::string_view keyPath;                            // "Main_Settings.companyName"
    FieldRef (*field)(settings::AppSettings&) = nullptr; // the field of element 0 of its array
};

// The value types a control of the kind edits: what it shows them as and reads back into.
template <ControlKind Kind, class Value>
concept Edits =
    (Kind == ControlKind::Checkbox &&
     (std::same_as<Value, bool> || std::same_as<Value, std::optional<bool>>)) ||
    (Kind == ControlKind::Stepper && std::same_as<Value, std::int64_t>) ||
    (Kind == ControlKind::TimePicker && std::same_as<Value, std::optional<std::string>>) ||
    (Kind == ControlKind::DatePicker && std::same_as<Value, std::optional<plist::Date>>) ||
    ((Kind == ControlKind::TextField || Kind == ControlKind::TextView ||
      Kind == ControlKind::PathPicker || Kind == ControlKind::ImagePicker ||
      Kind == ControlKind::BundleList) &&
     (std::same_as<Value, std::string> || std::same_as<Value, std::optional<std::string>>));

// A dictionary of the settings tree, by the members that lead to it from the root, and the tab
// that shows it. Its rows name their field by member; a member of another dictionary, one the
// schema does not list, or a kind that does not edit the member's type, fails to compile.
template <SettingsTab Tab, auto... Path> struct Place {
    template <ControlKind Kind, auto Member> static consteval SettingsRow row(RowLayout layout) {
        static_assert(std::same_as<typename settings::MemberPointer<decltype(Member)>::Struct,
                                   FieldAt<Path...>>,
                      "the row's field is not a member of the row's dictionary");
        static_assert(Edits<Kind, FieldAt<Path..., Member>>,
                      "the row's kind does not edit its field's type");
        return {layout,
                Tab,
                fields::identifier<Path..., Member>.view(),
                Kind,
                fields::keyPath<Path..., Member>.view(),
                &fieldIn<Path..., Member>};
    }
};

// A row whose kind its type carries, so that code naming one row by hand cannot misspell it or
// treat it as a control of another kind.
template <ControlKind Kind> struct Setting { const SettingsRow& row; };

// Every row, the Main, Branding, Major and Nudge tabs each in the order of its rows.
std::span<const SettingsRow* const> settingsRows();
// The rows of one segment of a tab, top to bottom.
std::vector<const SettingsRow*> rowsOf(SettingsTab tab, int section);

// The companions of a control: a stepper's read-only value field, and a picker's "Choose…" and
// clear buttons.
std::string displayIdentifier(std::string_view identifier);
std::string chooseIdentifier(std::string_view identifier);
std::string clearIdentifier(std::string_view identifier);

// The table of rows, and handles for the rows that code names.
namespace setting {
using K = ControlKind;
using T = SettingsTab;
using S = settings::AppSettings;
using Main = settings::MainSettings;
using Branding = settings::BrandingSettings;
using Major = settings::MajorSettings;
using Nudge = settings::NudgeSettings;
using Features = settings::NudgeOptionalFeatures;
using OSVersion = settings::NudgeOSVersionRequirements;
using UpdateTexts = settings::NudgeUpdateElements;
using Experience = settings::NudgeUserExperience;
using Interface = settings::NudgeUserInterface;
using InMain = Place<T::Main, &S::Main_Settings>;
using InBranding = Place<T::Branding, &S::Branding_Settings>;
using InMajor = Place<T::Major, &S::Major_Settings>;
using InFeatures = Place<T::Nudge, &S::Nudge_Settings, &Nudge::optionalFeatures>;
using InOSVersion = Place<T::Nudge, &S::Nudge_Settings, &Nudge::osVersionRequirements>;
using InUpdateTexts = Place<T::Nudge, &S::Nudge_Settings, &Nudge::updateElements>;
using InMajorTexts = Place<T::Major, &S::Nudge_Settings, &Nudge::updateElements_Major>;
using InExperience = Place<T::Nudge, &S::Nudge_Settings, &Nudge::userExperience>;
using InInterface = Place<T::Nudge, &S::Nudge_Settings, &Nudge::userInterface>;
inline constexpr StepperRange days{0, 365};
inline constexpr StepperRange seconds{0, 86400};
inline constexpr std::string_view scriptPlaceholder = "sh /path/to/script.sh";
inline constexpr int checkboxNoteWidth = 550;

// Every row, the Main, Branding, Major and Nudge tabs each in the order of its rows: adding a
// setting to the window is adding its row here. A row names its field by member of the dictionary
// it is in; its identifier and key path follow from the schema.
// clang-format off
inline constexpr SettingsRow rows[] = {
    InMain::row<K::TextField, &Main::companyName>({
     .label = {"settings.main.companyName", "Company Name"}, .size = 200}),
    InMain::row<K::Stepper, &Main::enforceUpdateOnDay>({
     .label = {"settings.main.enforceUpdateOnDay", "Enforce Update On Day"}, .range = days}),
    InMain::row<K::TimePicker, &Main::dailyRunTime>({
     .label = {"settings.main.dailyRunTime", "Daily Run Time"},
     .note = {{"settings.main.note",
               "Veltrane checks its API for macOS updates daily at the scheduled time, or as soon as "
               "possible after the Mac was offline. Enforcement date is based in days after the Mac's "
               "next macOS version release date (Veltran).\n\nUser notifications begin 30 days before "
               "enforcement, with reminders at 25, 20, 15, 10, 5, 4, 3, 2, and 1 days "
               "remaining.\n\nNudge enforces the update after the set amount of days. Veltrane does not "
               "utilize Nudge prior to the enforcement deadline. Veltrane will not upgrade the macOS to "
               "a newer branded release unless Major Mode is enabled."}, 500}}),
    InMain::row<K::Checkbox, &Main::enableEnrollmentGracePeriod>({
     .label = {"settings.main.enableEnrollmentGracePeriod", "Enable Enrollment Grace Period"},
     .opening = RowOpening::TitledSeparator,
     .title = {"settings.main.enrollmentHeader", "Enrollment Grace Period"}}),
    InMain::row<K::Stepper, &Main::enrollmentGracePeriodDays>({
     .label = {"settings.main.enrollmentGracePeriodDays", "Enrollment Grace Period Days"}, .range = days}),
    // Its note says what a system-level LaunchAgent does to it, when there is one (the Main tab).
    InMain::row<K::Checkbox, &Main::enableVeltraneLaunchAgent>({
     .label = {"settings.main.enableVeltraneLaunchAgent", "Enable Veltrane Launch Agent"},
     .note = {{"settings.main.veltraneLaunchAgentNote",
               "        Keeps Veltrane open and running at all times. The Veltrane PPPC Profile "
               "allows its access and its notifications."}, checkboxNoteWidth},
     .opening = RowOpening::TitledSeparator, .title = {"settings.main.systemHeader", "System"}}),
    InMain::row<K::Checkbox, &Main::enableNudgeLaunchAgent>({
     .label = {"settings.main.enableNudgeLaunchAgent", "Enable Nudge Launch Agent"},
     .note = {{"settings.main.nudgeLaunchAgentNote",
               "        More secure Nudge enforcement. The Veltrane PPPC Profile allows Veltrane's "
               "access and its notifications."}, checkboxNoteWidth}}),
    InMain::row<K::Checkbox, &Main::disableNudgeSoftwareUpdateMatch>({
     .label = {"settings.main.skipSoftwareUpdateValidation", "Skip Software Update Validation"},
     .note = {{"settings.main.skipValidationNote",
               "        Allows Nudge enforcement to continue even if Software Update has an error."},
              checkboxNoteWidth}}),
    InMain::row<K::Checkbox, &Main::disableNotifications>({
     .label = {"settings.main.disableNotifications", "Disable Notifications"},
     .note = {{"settings.main.disableNotificationsNote",
               "       Disables all Veltrane built-in standard notifications."}, checkboxNoteWidth}}),
    InMain::row<K::Checkbox, &Main::disableNudgeIntegration>({
     .label = {"settings.main.disableNudgeIntegration", "Disable Nudge Integration"},
     .note = {{"settings.main.disableNudgeIntegrationNote",
               "       Without Nudge, enforcement will be dependent upon a custom Past Due Command, MDM "
               "action, or DDM enforcement."}, checkboxNoteWidth}}),
    InMain::row<K::TextField, &Main::customPendingUpdateCommand>({
     .label = {"settings.main.customPendingUpdateCommand", "Custom Pending Update Command"},
     .size = 300, .placeholder = scriptPlaceholder,
     .opening = RowOpening::TitledSeparator,
     .title = {"settings.main.customCommandsHeader", "Custom Commands"}}),
    InMain::row<K::TextField, &Main::customPastDueCommand>({
     .label = {"settings.main.customPastDueCommand", "Custom Past Due Command"},
     .size = 300, .placeholder = scriptPlaceholder,
     .note = {{"settings.main.commandNote",
               "Set your own shell, osascript, or IBM Notifier commands for custom enforcement "
               "actions.\n\nIf an update is available, either command will run in user space after an "
               "update check."}, 500}}),

    // The key's spelling is the settings file's; the identifier spells the word right. Its caption
    // carries links (the Branding tab).
    InBranding::row<K::PathPicker, &Branding::customNotiferLocation>({
     .label = {"settings.branding.notifierLocation", "Custom IBM Notifier Location:"},
     .note = {{"settings.branding.notifierCaption",
               "If you would like the user notifications to be branded with your organization's "
               "logo, a {LINK1}custom rebranded IBM Notifier application{/LINK1} and {LINK2}custom "
               "PPPC notifications profile{/LINK2} can be supplied."}, 440}}),
    InBranding::row<K::PathPicker, &Branding::customLogoLocation>({
     .label = {"settings.branding.logoLocation", "Custom Nudge Logo Location:"},
     .note = {{"settings.branding.logoCaption",
               "Image file displayed as the logo inside Nudge during enforcement. JPG, PNG, or "
               "ICNS."}, 440}}),
    InBranding::row<K::PathPicker, &Branding::customNotificationIconLocation>({
     .label = {"settings.branding.notificationIcon", "Custom Notification Icon:"},
     .note = {{"settings.branding.notificationIconCaption",
               "Additional branding or informational icon that can be added to the daily user "
               "notifications. JPG or PNG."}, 440}}),
    InBranding::row<K::TextField, &Branding::customEnrollmentMessage>({
     .label = {"settings.branding.enrollmentMessage", "Custom Enrollment Message:"},
     .size = 300,
     .note = {{"settings.branding.enrollmentMessageCaption",
               "Customize the Enrollment Grace Period notification with a static message."}, 440}}),

    // The Major tab places its General and Button Action rows itself: they show while a switch is on.
    InMajor::row<K::Checkbox, &Major::enableMajorMode>({
     .label = {"settings.major.enableMajorMode", "Enable Major Mode"}}),
    InMajor::row<K::Stepper, &Major::majorVersionToEnforce>({
     .label = {"settings.major.versionToEnforce", "Major Version To Enforce"},
     .range = {13, 99}}),
    InMajor::row<K::DatePicker, &Major::enforceMajorReleaseDate>({
     .label = {"settings.major.enforceDate", "Enforce Date"}}),
    InMajor::row<K::Checkbox, &Major::enableNudgeActionUpgradeButton>({.section = 2,
     .label = {"settings.major.enableUpgradeButton", "Enable Nudge Upgrade Button Action"}}),
    InMajor::row<K::TextField, &Major::nudgeActionURL>({.section = 2,
     .label = {"settings.major.nudgeActionURL", "Jamf Self Service or Munki URL"}, .size = 300}),
    InMajorTexts::row<K::TextField, &UpdateTexts::language>({.section = 1,
     .label = {"settings.major.language", "Language"},
     .size = 30}),
    InMajorTexts::row<K::TextField, &UpdateTexts::mainHeader>({.section = 1,
     .label = {"settings.major.mainHeader", "Main Header"},
     .size = 300}),
    InMajorTexts::row<K::TextField, &UpdateTexts::subHeader>({.section = 1,
     .label = {"settings.major.subHeader", "Sub Header"},
     .size = 300}),
    InMajorTexts::row<K::TextView, &UpdateTexts::mainContentText>({.section = 1,
     .label = {"settings.major.mainContentText", "Main Content Text"},
     .size = 120}),

    // The optional features' labels are plain English.
    InFeatures::row<K::BundleList, &Features::acceptableApplicationBundleIDs>({
     .label = {"", "Acceptable App Bundle IDs"}}),
    InFeatures::row<K::BundleList, &Features::blockedApplicationBundleIDs>({
     .label = {"", "Blocked App Bundle IDs"},
     .note = {{"settings.nudge.optionalFeatures.note",
               "Above are Nudge conditional access features which can block or allow apps during "
               "Past-Due enforcement. Veltrane recommends allowing videoconferencing apps, but "
               "blocking sensitive password apps for security, or utility apps which can be used to "
               "close and avoid Nudge."}, 480}}),
    InFeatures::row<K::Checkbox, &Features::acceptableAssertionUsage>({
     .label = {"", "Acceptable Assertion Usage"},
     .opening = RowOpening::Separator}),
    InFeatures::row<K::Checkbox, &Features::acceptableCameraUsage>({
     .label = {"", "Acceptable Camera Usage"}}),
    InFeatures::row<K::Checkbox, &Features::acceptableScreenSharingUsage>({
     .label = {"", "Acceptable Screen Sharing Usage"}}),
    InFeatures::row<K::Checkbox, &Features::aggressiveUserExperience>({
     .label = {"", "Aggressive User Experience"}}),
    InFeatures::row<K::Checkbox, &Features::aggressiveUserFullScreenExperience>({
     .label = {"", "Aggressive User Full Screen Experience"}}),
    InFeatures::row<K::Checkbox, &Features::allowMovableWindowDuringAggressiveUserExperience>({
     .label = {"", "Allow Movable Window During Aggressive User Experience"}}),
    InFeatures::row<K::Checkbox, &Features::attemptToBlockApplicationLaunches>({
     .label = {"", "Attempt To Block Application Launches"}}),
    InFeatures::row<K::Checkbox, &Features::terminateApplicationsOnLaunch>({
     .label = {"", "Terminate Applications On Launch"}}),
    InOSVersion::row<K::TextField, &OSVersion::actionButtonText>({.section = 1,
     .label = {"settings.nudge.os.actionButtonText", "Action Button Text"},
     .size = 150}),
    InOSVersion::row<K::TextField, &OSVersion::targetedOSVersionsRule>({.section = 1,
     .label = {"settings.nudge.os.targetedOSVersionsRule", "Targeted OS Versions Rule"}, .size = 150}),
    InUpdateTexts::row<K::TextField, &UpdateTexts::language>({.section = 2,
     .label = {"settings.nudge.update.language", "Language"}, .size = 30}),
    InUpdateTexts::row<K::TextField, &UpdateTexts::mainHeader>({.section = 2,
     .label = {"settings.nudge.update.mainHeader", "Main Header"}, .size = 300}),
    InUpdateTexts::row<K::TextField, &UpdateTexts::subHeader>({.section = 2,
     .label = {"settings.nudge.update.subHeader", "Sub Header"}, .size = 300}),
    InUpdateTexts::row<K::TextView, &UpdateTexts::mainContentText>({.section = 2,
     .label = {"settings.nudge.update.mainContentText", "Main Content Text"},
     .size = 120}),
    InExperience::row<K::Stepper, &Experience::elapsedRefreshCycle>({.section = 3,
     .label = {"settings.nudge.ux.elapsedRefreshCycle", "Elapsed Refresh Cycle (Seconds)"},
     .range = seconds}),
    InExperience::row<K::Stepper, &Experience::nudgeNagInterval>({.section = 3,
     .label = {"settings.nudge.ux.nagInterval", "Nudge Nag Interval (Seconds)"},
     .range = seconds}),
    InExperience::row<K::Checkbox, &Experience::noTimers>({.section = 3,
     .label = {"settings.nudge.ux.noTimers", "No Timers"}}),
    InInterface::row<K::ImagePicker, &Interface::screenShotDarkPath>({.section = 4,
     .label = {"settings.nudge.ui.screenshotDarkPath", "Screenshot Dark Path"}}),
    InInterface::row<K::ImagePicker, &Interface::screenShotLightPath>({.section = 4,
     .label = {"settings.nudge.ui.screenshotLightPath", "Screenshot Light Path"}}),
    InInterface::row<K::Checkbox, &Interface::simpleMode>({.section = 4,
     .label = {"settings.nudge.ui.simpleMode", "Simple Mode"}}),
    InInterface::row<K::Checkbox, &Interface::singleQuitButton>({.section = 4,
     .label = {"settings.nudge.ui.singleQuitButton", "Single Quit Button"}}),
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
