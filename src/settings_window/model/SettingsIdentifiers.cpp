#include "settings_window/model/SettingsIdentifiers.hpp"

#include <algorithm>
#include <array>

namespace veltrane::settings_window {
namespace {

using namespace setting;

// clang-format off
constexpr std::array<const SettingsIdentifier*, 48> identifiers{
    &companyName.row, &enforceUpdateOnDay.row, &dailyRunTime.row,
    &enableEnrollmentGracePeriod.row, &enrollmentGracePeriodDays.row,
    &enableVeltraneLaunchAgent.row, &enableNudgeLaunchAgent.row,
    &disableNudgeSoftwareUpdateMatch.row, &disableNotifications.row,
    &disableNudgeIntegration.row, &customPendingUpdateCommand.row, &customPastDueCommand.row,

    &branding_customNotifierLocation.row, &branding_customLogoLocation.row,
    &branding_customNotificationIconLocation.row, &branding_customEnrollmentMessage.row,

    &major_enableMajorMode.row, &majorVersionToEnforce.row, &major_enforceMajorReleaseDate.row,
    &major_enableNudgeActionUpgradeButton.row, &major_nudgeActionURL.row,
    &major_update_language.row, &major_update_mainHeader.row, &major_update_subHeader.row,
    &major_update_mainContentText.row,

    &nudge_optional_acceptableApplicationBundleIDs.row,
    &nudge_optional_blockedApplicationBundleIDs.row,
    &nudge_optional_acceptableAssertionUsage.row, &nudge_optional_acceptableCameraUsage.row,
    &nudge_optional_acceptableScreenSharingUsage.row,
    &nudge_optional_aggressiveUserExperience.row,
    &nudge_optional_aggressiveUserFullScreenExperience.row,
    &nudge_optional_allowMovableWindowDuringAggressiveUserExperience.row,
    &nudge_optional_attemptToBlockApplicationLaunches.row,
    &nudge_optional_terminateApplicationsOnLaunch.row,
    &nudge_os_actionButtonText.row, &nudge_os_targetedOSVersionsRule.row,
    &nudge_update_language.row, &nudge_update_mainHeader.row, &nudge_update_subHeader.row,
    &nudge_update_mainContentText.row,
    &nudge_ux_elapsedRefreshCycle.row, &nudge_ux_nudgeNagInterval.row, &nudge_ux_noTimers.row,
    &nudge_ui_screenShotDarkPath.row, &nudge_ui_screenShotLightPath.row,
    &nudge_ui_simpleMode.row, &nudge_ui_singleQuitButton.row,
};
// clang-format on

} // namespace

std::span<const SettingsIdentifier* const> settingsIdentifiers() {
    return identifiers;
}

const SettingsIdentifier* findSettingsIdentifier(std::string_view identifier) {
    const auto found = std::ranges::find(identifiers, identifier,
                                         [](const auto* entry) { return entry->identifier; });
    return found == identifiers.end() ? nullptr : *found;
}

std::vector<const SettingsIdentifier*> rowsOf(SettingsTab tab, int section) {
    std::vector<const SettingsIdentifier*> rows;
    std::ranges::copy_if(identifiers, std::back_inserter(rows), [&](const auto* entry) {
        return entry->tab == tab && entry->section == section;
    });
    return rows;
}

std::string displayIdentifier(std::string_view identifier) {
    return std::string(identifier) + "_display";
}

std::string clearIdentifier(std::string_view identifier) {
    return "clear_" + std::string(identifier);
}

} // namespace veltrane::settings_window
