#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace veltrane::settings {

// The Nudge_Settings dictionary of the settings property list and those it holds, field for field.
// A std::optional field is an optional key: absent stays absent, never false or empty. The keys,
// their order, the default file's values and their meanings are in SettingsSchema.hpp.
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

} // namespace veltrane::settings
