#include "settings_window/model/SettingsIdentifiers.hpp"

#include <algorithm>
#include <array>

namespace veltrane::settings_window {
namespace {

using settings::AppSettings;
using K = ControlKind;
using T = SettingsTab;

settings::MainSettings& main(AppSettings& s) {
    return s.Main_Settings.front();
}
settings::BrandingSettings& branding(AppSettings& s) {
    return s.Branding_Settings.front();
}
settings::MajorSettings& major(AppSettings& s) {
    return s.Major_Settings.front();
}
settings::NudgeSettings& nudge(AppSettings& s) {
    return s.Nudge_Settings.front();
}
settings::NudgeOptionalFeatures& optional(AppSettings& s) {
    return nudge(s).optionalFeatures;
}

constexpr StepperRange days{0, 365};
constexpr StepperRange seconds{0, 86400};
constexpr StepperRange majorVersions{13, 99};

// clang-format off
const std::array<SettingsIdentifier, 48> identifiers{{
    {"companyName", "Main_Settings.companyName", K::TextField, T::Main,
     [](AppSettings& s) -> FieldRef { return &main(s).companyName; }},
    {"enforceUpdateOnDay", "Main_Settings.enforceUpdateOnDay", K::Stepper, T::Main,
     [](AppSettings& s) -> FieldRef { return &main(s).enforceUpdateOnDay; }, days},
    {"dailyRunTime", "Main_Settings.dailyRunTime", K::TimePicker, T::Main,
     [](AppSettings& s) -> FieldRef { return &main(s).dailyRunTime; }},
    {"enableEnrollmentGracePeriod", "Main_Settings.enableEnrollmentGracePeriod", K::Checkbox, T::Main,
     [](AppSettings& s) -> FieldRef { return &main(s).enableEnrollmentGracePeriod; }},
    {"enrollmentGracePeriodDays", "Main_Settings.enrollmentGracePeriodDays", K::Stepper, T::Main,
     [](AppSettings& s) -> FieldRef { return &main(s).enrollmentGracePeriodDays; }, days},
    {"enableVeltraneLaunchAgent", "Main_Settings.enableVeltraneLaunchAgent", K::Checkbox, T::Main,
     [](AppSettings& s) -> FieldRef { return &main(s).enableVeltraneLaunchAgent; }},
    {"enableNudgeLaunchAgent", "Main_Settings.enableNudgeLaunchAgent", K::Checkbox, T::Main,
     [](AppSettings& s) -> FieldRef { return &main(s).enableNudgeLaunchAgent; }},
    {"disableNudgeSoftwareUpdateMatch", "Main_Settings.disableNudgeSoftwareUpdateMatch", K::Checkbox, T::Main,
     [](AppSettings& s) -> FieldRef { return &main(s).disableNudgeSoftwareUpdateMatch; }},
    {"disableNotifications", "Main_Settings.disableNotifications", K::Checkbox, T::Main,
     [](AppSettings& s) -> FieldRef { return &main(s).disableNotifications; }},
    {"disableNudgeIntegration", "Main_Settings.disableNudgeIntegration", K::Checkbox, T::Main,
     [](AppSettings& s) -> FieldRef { return &main(s).disableNudgeIntegration; }},
    {"customPendingUpdateCommand", "Main_Settings.customPendingUpdateCommand", K::TextField, T::Main,
     [](AppSettings& s) -> FieldRef { return &main(s).customPendingUpdateCommand; }},
    {"customPastDueCommand", "Main_Settings.customPastDueCommand", K::TextField, T::Main,
     [](AppSettings& s) -> FieldRef { return &main(s).customPastDueCommand; }},

    // The key's spelling is the settings file's; the identifier spells the word right.
    {"branding_customNotifierLocation", "Branding_Settings.customNotiferLocation", K::PathPicker, T::Branding,
     [](AppSettings& s) -> FieldRef { return &branding(s).customNotiferLocation; }},
    {"branding_customLogoLocation", "Branding_Settings.customLogoLocation", K::PathPicker, T::Branding,
     [](AppSettings& s) -> FieldRef { return &branding(s).customLogoLocation; }},
    {"branding_customNotificationIconLocation", "Branding_Settings.customNotificationIconLocation", K::PathPicker, T::Branding,
     [](AppSettings& s) -> FieldRef { return &branding(s).customNotificationIconLocation; }},
    {"branding_customEnrollmentMessage", "Branding_Settings.customEnrollmentMessage", K::TextField, T::Branding,
     [](AppSettings& s) -> FieldRef { return &branding(s).customEnrollmentMessage; }},

    {"major_enableMajorMode", "Major_Settings.enableMajorMode", K::Checkbox, T::Major,
     [](AppSettings& s) -> FieldRef { return &major(s).enableMajorMode; }},
    {"majorVersionToEnforce", "Major_Settings.majorVersionToEnforce", K::Stepper, T::Major,
     [](AppSettings& s) -> FieldRef { return &major(s).majorVersionToEnforce; }, majorVersions},
    {"major_enforceMajorReleaseDate", "Major_Settings.enforceMajorReleaseDate", K::DatePicker, T::Major,
     [](AppSettings& s) -> FieldRef { return &major(s).enforceMajorReleaseDate; }},
    {"major_enableNudgeActionUpgradeButton", "Major_Settings.enableNudgeActionUpgradeButton", K::Checkbox, T::Major,
     [](AppSettings& s) -> FieldRef { return &major(s).enableNudgeActionUpgradeButton; }},
    {"major_nudgeActionURL", "Major_Settings.nudgeActionURL", K::TextField, T::Major,
     [](AppSettings& s) -> FieldRef { return &major(s).nudgeActionURL; }},
    {"major_update_language", "Nudge_Settings.updateElements_Major._language", K::TextField, T::Major,
     [](AppSettings& s) -> FieldRef { return &nudge(s).updateElements_Major.language; }},
    {"major_update_mainHeader", "Nudge_Settings.updateElements_Major.mainHeader", K::TextField, T::Major,
     [](AppSettings& s) -> FieldRef { return &nudge(s).updateElements_Major.mainHeader; }},
    {"major_update_subHeader", "Nudge_Settings.updateElements_Major.subHeader", K::TextField, T::Major,
     [](AppSettings& s) -> FieldRef { return &nudge(s).updateElements_Major.subHeader; }},
    {"major_update_mainContentText", "Nudge_Settings.updateElements_Major.mainContentText", K::TextView, T::Major,
     [](AppSettings& s) -> FieldRef { return &nudge(s).updateElements_Major.mainContentText; }},

    {"nudge_optional_acceptableApplicationBundleIDs", "Nudge_Settings.optionalFeatures.acceptableApplicationBundleIDs", K::BundleList, T::Nudge,
     [](AppSettings& s) -> FieldRef { return &optional(s).acceptableApplicationBundleIDs; }},
    {"nudge_optional_blockedApplicationBundleIDs", "Nudge_Settings.optionalFeatures.blockedApplicationBundleIDs", K::BundleList, T::Nudge,
     [](AppSettings& s) -> FieldRef { return &optional(s).blockedApplicationBundleIDs; }},
    {"nudge_optional_acceptableAssertionUsage", "Nudge_Settings.optionalFeatures.acceptableAssertionUsage", K::Checkbox, T::Nudge,
     [](AppSettings& s) -> FieldRef { return &optional(s).acceptableAssertionUsage; }},
    {"nudge_optional_acceptableCameraUsage", "Nudge_Settings.optionalFeatures.acceptableCameraUsage", K::Checkbox, T::Nudge,
     [](AppSettings& s) -> FieldRef { return &optional(s).acceptableCameraUsage; }},
    {"nudge_optional_acceptableScreenSharingUsage", "Nudge_Settings.optionalFeatures.acceptableScreenSharingUsage", K::Checkbox, T::Nudge,
     [](AppSettings& s) -> FieldRef { return &optional(s).acceptableScreenSharingUsage; }},
    {"nudge_optional_aggressiveUserExperience", "Nudge_Settings.optionalFeatures.aggressiveUserExperience", K::Checkbox, T::Nudge,
     [](AppSettings& s) -> FieldRef { return &optional(s).aggressiveUserExperience; }},
    {"nudge_optional_aggressiveUserFullScreenExperience", "Nudge_Settings.optionalFeatures.aggressiveUserFullScreenExperience", K::Checkbox, T::Nudge,
     [](AppSettings& s) -> FieldRef { return &optional(s).aggressiveUserFullScreenExperience; }},
    {"nudge_optional_allowMovableWindowDuringAggressiveUserExperience", "Nudge_Settings.optionalFeatures.allowMovableWindowDuringAggressiveUserExperience", K::Checkbox, T::Nudge,
     [](AppSettings& s) -> FieldRef { return &optional(s).allowMovableWindowDuringAggressiveUserExperience; }},
    {"nudge_optional_attemptToBlockApplicationLaunches", "Nudge_Settings.optionalFeatures.attemptToBlockApplicationLaunches", K::Checkbox, T::Nudge,
     [](AppSettings& s) -> FieldRef { return &optional(s).attemptToBlockApplicationLaunches; }},
    {"nudge_optional_terminateApplicationsOnLaunch", "Nudge_Settings.optionalFeatures.terminateApplicationsOnLaunch", K::Checkbox, T::Nudge,
     [](AppSettings& s) -> FieldRef { return &optional(s).terminateApplicationsOnLaunch; }},
    {"nudge_os_actionButtonText", "Nudge_Settings.osVersionRequirements.actionButtonText", K::TextField, T::Nudge,
     [](AppSettings& s) -> FieldRef { return &nudge(s).osVersionRequirements.actionButtonText; }},
    {"nudge_os_targetedOSVersionsRule", "Nudge_Settings.osVersionRequirements.targetedOSVersionsRule", K::TextField, T::Nudge,
     [](AppSettings& s) -> FieldRef { return &nudge(s).osVersionRequirements.targetedOSVersionsRule; }},
    {"nudge_update_language", "Nudge_Settings.updateElements._language", K::TextField, T::Nudge,
     [](AppSettings& s) -> FieldRef { return &nudge(s).updateElements.language; }},
    {"nudge_update_mainHeader", "Nudge_Settings.updateElements.mainHeader", K::TextField, T::Nudge,
     [](AppSettings& s) -> FieldRef { return &nudge(s).updateElements.mainHeader; }},
    {"nudge_update_subHeader", "Nudge_Settings.updateElements.subHeader", K::TextField, T::Nudge,
     [](AppSettings& s) -> FieldRef { return &nudge(s).updateElements.subHeader; }},
    {"nudge_update_mainContentText", "Nudge_Settings.updateElements.mainContentText", K::TextView, T::Nudge,
     [](AppSettings& s) -> FieldRef { return &nudge(s).updateElements.mainContentText; }},
    {"nudge_ux_elapsedRefreshCycle", "Nudge_Settings.userExperience.elapsedRefreshCycle", K::Stepper, T::Nudge,
     [](AppSettings& s) -> FieldRef { return &nudge(s).userExperience.elapsedRefreshCycle; }, seconds},
    {"nudge_ux_nudgeNagInterval", "Nudge_Settings.userExperience.nudgeNagInterval", K::Stepper, T::Nudge,
     [](AppSettings& s) -> FieldRef { return &nudge(s).userExperience.nudgeNagInterval; }, seconds},
    {"nudge_ux_noTimers", "Nudge_Settings.userExperience.noTimers", K::Checkbox, T::Nudge,
     [](AppSettings& s) -> FieldRef { return &nudge(s).userExperience.noTimers; }},
    {"nudge_ui_screenShotDarkPath", "Nudge_Settings.userInterface.screenShotDarkPath", K::ImagePicker, T::Nudge,
     [](AppSettings& s) -> FieldRef { return &nudge(s).userInterface.screenShotDarkPath; }},
    {"nudge_ui_screenShotLightPath", "Nudge_Settings.userInterface.screenShotLightPath", K::ImagePicker, T::Nudge,
     [](AppSettings& s) -> FieldRef { return &nudge(s).userInterface.screenShotLightPath; }},
    {"nudge_ui_simpleMode", "Nudge_Settings.userInterface.simpleMode", K::Checkbox, T::Nudge,
     [](AppSettings& s) -> FieldRef { return &nudge(s).userInterface.simpleMode; }},
    {"nudge_ui_singleQuitButton", "Nudge_Settings.userInterface.singleQuitButton", K::Checkbox, T::Nudge,
     [](AppSettings& s) -> FieldRef { return &nudge(s).userInterface.singleQuitButton; }},
}};
// clang-format on

} // namespace

std::span<const SettingsIdentifier> settingsIdentifiers() {
    return identifiers;
}

const SettingsIdentifier* findSettingsIdentifier(std::string_view identifier) {
    const auto found = std::ranges::find(identifiers, identifier, &SettingsIdentifier::identifier);
    return found == identifiers.end() ? nullptr : &*found;
}

std::string displayIdentifier(std::string_view identifier) {
    return std::string(identifier) + "_display";
}

std::string clearIdentifier(std::string_view identifier) {
    return "clear_" + std::string(identifier);
}

} // namespace veltrane::settings_window
