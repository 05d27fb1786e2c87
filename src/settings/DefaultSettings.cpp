#include "settings/DefaultSettings.hpp"

namespace veltrane::settings {
namespace {

// "\n" in these texts is a backslash and the letter n: Nudge reads them as JSON line breaks.
constexpr std::string_view updateBody =
    R"(A fully up-to-date device is required to ensure that IT can accurately protect your device.\n\nTo begin the update, simply click on the Update button and follow the provided steps\n\nIf you experience any issues during the update, please reach out to your suppport desk.)";
constexpr std::string_view upgradeLead =
    "Your Mac now requires an upgrade to a newer macOS release. ";

NudgeUpdateElements updateElements(std::string mainContentText, std::string mainHeader) {
    return {"en", std::move(mainContentText), std::move(mainHeader),
            "A friendly reminder from Veltrane"};
}

} // namespace

std::string bundleIdentifierListText(std::initializer_list<std::string_view> identifiers) {
    std::string text = "[";
    const char* separator = "\n";
    for (const auto identifier : identifiers) {
        text += separator;
        text += "      \"";
        text += identifier;
        text += '"';
        separator = ",\n";
    }
    return text + "\n]";
}

AppSettings defaultSettings(plist::Date now) {
    MainSettings main;
    main.enableEnrollmentGracePeriod = true;
    main.enrollmentGracePeriodDays = 1;
    main.enforceUpdateOnDay = 5;
    main.companyName = "Veltrane";
    main.dailyRunTime = "10:00";
    main.disableNudgeIntegration = false;
    main.disableNudgeSoftwareUpdateMatch = false;
    main.customPendingUpdateCommand = "";
    main.customPastDueCommand = "";

    NudgeOptionalFeatures features;
    features.acceptableApplicationBundleIDs =
        bundleIdentifierListText({"com.apple.systempreferences", "com.tinyspeck.slackmacgap",
                                  "us.zoom.xos", "com.microsoft.teams"});
    features.acceptableAssertionUsage = false;
    features.acceptableCameraUsage = true;
    features.acceptableScreenSharingUsage = true;
    features.aggressiveUserExperience = false;
    features.aggressiveUserFullScreenExperience = true;
    features.allowMovableWindowDuringAggressiveUserExperience = true;
    features.attemptToBlockApplicationLaunches = true;
    features.blockedApplicationBundleIDs = bundleIdentifierListText(
        {"com.apple.Terminal", "com.googlecode.iterm2", "com.apple.ActivityMonitor",
         "com.1password.1password", "com.lastpass.LastPass", "com.apple.keychainaccess",
         "com.apple.Passwords"});
    features.enforceMinorUpdates = true;
    features.terminateApplicationsOnLaunch = true;

    NudgeSettings nudge;
    nudge.optionalFeatures = std::move(features);
    nudge.osVersionRequirements = {"Update", "default"};
    nudge.updateElements = updateElements(std::string(updateBody), "Your Mac requires updates!");
    nudge.updateElements_Major = updateElements(std::string(upgradeLead) + std::string(updateBody),
                                                "A macOS Upgrade is now required.");
    nudge.userExperience = {1800, false, 900};
    nudge.userInterface = {"", "", false, false, false};

    MajorSettings major;
    major.enableMajorMode = false;
    major.enableNudgeActionUpgradeButton = false;
    major.enforceMajorReleaseDate = now;
    major.nudgeActionURL = "jamfselfservice://content or munki://updates";
    major.majorVersionToEnforce = 26;
    major.useStartOSInstall = false;

    return AppSettings{
        {std::move(main)}, {BrandingSettings{}}, {std::move(nudge)}, {std::move(major)}};
}

} // namespace veltrane::settings
