#pragma once

#include "plist/Value.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::settings {

// The settings tree, field for field as the settings property list holds it. A std::optional
// field is an optional key: absent stays absent, never false or empty. The keys, their order,
// the default file's values and their meanings are in SettingsSchema.hpp.

struct MainSettings {
    bool enableEnrollmentGracePeriod = false;
    std::int64_t enrollmentGracePeriodDays = 0;
    std::int64_t enforceUpdateOnDay = 0;
    std::string companyName;
    std::optional<std::string> dailyRunTime;
    bool enableVeltraneLaunchAgent = false;
    bool enableNudgeLaunchAgent = false;
    bool termsOfServiceAgreed = false;
    bool disableNotifications = false;
    std::optional<bool> disableNudgeIntegration;
    std::optional<bool> disableNudgeSoftwareUpdateMatch;
    std::optional<std::string> customPendingUpdateCommand;
    std::optional<std::string> customPastDueCommand;
    std::optional<std::string> customEngineURL;
    friend bool operator==(const MainSettings&, const MainSettings&) = default;
};

struct BrandingSettings {
    std::optional<std::string> customNotiferLocation;
    std::optional<std::string> customLogoLocation;
    std::optional<std::string> customNotificationIconLocation;
    std::optional<std::string> customEnrollmentMessage;
    friend bool operator==(const BrandingSettings&, const BrandingSettings&) = default;
};

struct NudgeOptionalFeatures {
    std::optional<std::string> acceptableApplicationBundleIDs; // text of a JSON array
    std::optional<bool> acceptableAssertionUsage;
    std::optional<bool> acceptableCameraUsage;
    std::optional<bool> acceptableScreenSharingUsage;
    std::optional<bool> aggressiveUserExperience;
    std::optional<bool> aggressiveUserFullScreenExperience;
    std::optional<bool> allowMovableWindowDuringAggressiveUserExperience;
    std::optional<bool> attemptToBlockApplicationLaunches;
    std::optional<std::string> blockedApplicationBundleIDs; // text of a JSON array
    std::optional<bool> enforceMinorUpdates;
    std::optional<bool> terminateApplicationsOnLaunch;
    friend bool operator==(const NudgeOptionalFeatures&, const NudgeOptionalFeatures&) = default;
};

struct NudgeOSVersionRequirements {
    std::string actionButtonText;
    std::string targetedOSVersionsRule;
    friend bool operator==(const NudgeOSVersionRequirements&,
                           const NudgeOSVersionRequirements&) = default;
};

struct NudgeUpdateElements {
    std::string language; // key "_language"
    std::string mainContentText;
    std::string mainHeader;
    std::string subHeader;
    friend bool operator==(const NudgeUpdateElements&, const NudgeUpdateElements&) = default;
};

struct NudgeUserExperience {
    std::int64_t elapsedRefreshCycle = 0;
    bool noTimers = false;
    std::int64_t nudgeNagInterval = 0;
    friend bool operator==(const NudgeUserExperience&, const NudgeUserExperience&) = default;
};

struct NudgeUserInterface {
    std::string screenShotDarkPath;
    std::string screenShotLightPath;
    bool showDeferralCount = false;
    bool simpleMode = false;
    bool singleQuitButton = false;
    friend bool operator==(const NudgeUserInterface&, const NudgeUserInterface&) = default;
};

struct NudgeSettings {
    NudgeOptionalFeatures optionalFeatures;
    NudgeOSVersionRequirements osVersionRequirements;
    NudgeUpdateElements updateElements;
    NudgeUpdateElements updateElements_Major;
    NudgeUserExperience userExperience;
    NudgeUserInterface userInterface;
    friend bool operator==(const NudgeSettings&, const NudgeSettings&) = default;
};

struct MajorSettings {
    std::optional<bool> enableMajorMode;
    std::optional<bool> enableNudgeActionUpgradeButton;
    std::optional<plist::Date> enforceMajorReleaseDate;
    std::optional<std::string> nudgeActionURL;
    std::int64_t majorVersionToEnforce = 0;
    std::optional<bool> useStartOSInstall;
    friend bool operator==(const MajorSettings&, const MajorSettings&) = default;
};

// Every array holds at least one element (decoding refuses an empty one); readers use the first.
struct AppSettings {
    std::vector<MainSettings> Main_Settings;
    std::vector<BrandingSettings> Branding_Settings;
    std::vector<NudgeSettings> Nudge_Settings;
    std::vector<MajorSettings> Major_Settings;

    const MainSettings& main() const { return Main_Settings.front(); }
    const BrandingSettings& branding() const { return Branding_Settings.front(); }
    const NudgeSettings& nudge() const { return Nudge_Settings.front(); }
    const MajorSettings& major() const { return Major_Settings.front(); }
    friend bool operator==(const AppSettings&, const AppSettings&) = default;
};

} // namespace veltrane::settings
