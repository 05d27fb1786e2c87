#pragma once

#include "platform/PlatformFwd.hpp"
#include "settings/SettingsTree.hpp"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane::settings {

// Where Nudge's LaunchAgent and its configuration lie in a home folder.
inline constexpr std::string_view nudgeLaunchAgentInHome =
    "/Library/LaunchAgents/com.github.macadmins.Nudge.plist";
inline constexpr std::string_view nudgeConfigurationInHome =
    "/Library/Preferences/com.github.macadmins.Nudge.json";

// The paths handed to the notifier, to Nudge and to the system: a custom branding location wins
// when it names an existing file or folder, else the bundle's own resource serves. Paths are
// Mac paths; an empty one means there is none. Each operation on a settings array reads its
// first element.
class ResourcePaths {
public:
    explicit ResourcePaths(const platform::Platform& mac) : mac_(mac) {}

    std::string resolveNotifierPath(const std::vector<BrandingSettings>& branding) const;
    std::string resolveNotificationIconPath(const std::vector<BrandingSettings>& branding) const;
    std::string resolveLogoPath(const std::vector<BrandingSettings>& branding) const;
    std::string resolveNudgeExecutablePath() const;

    // In the home folder of the user the process runs as (root's under sudo).
    std::string nudgeLaunchAgentPlistPath() const;
    std::string nudgeJSONPath() const;

private:
    // The bundle's resources, looked up once, on first use.
    struct BundleDefaults {
        std::string notifier;
        std::string nudge;
        std::string logo;
    };
    const BundleDefaults& defaults() const;
    [[nodiscard]] std::optional<std::string>
    customLocation(const std::optional<std::string>& location, const std::string& usingLine) const;
    std::string homeFolder() const;

    const platform::Platform& mac_;
    mutable std::once_flag looked_;
    mutable BundleDefaults defaults_;
};

struct DailyRunTime {
    int hour = 0;
    int minute = 0;
    friend bool operator==(const DailyRunTime&, const DailyRunTime&) = default;
};

// dailyRunTime of the first element: split at the colons, empty parts dropped, exactly two whole
// numbers, hour 0 to 23 and minute 0 to 59. None when absent or malformed.
[[nodiscard]] std::optional<DailyRunTime> parseDailyRunTime(const std::vector<MainSettings>& main);

} // namespace veltrane::settings
