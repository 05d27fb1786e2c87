#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace veltrane::settings {

// The Main_Settings dictionary of the settings property list, field for field.
// A std::optional field is an optional key: absent stays absent, never false or empty. The keys,
// their order, the default file's values and their meanings are in SettingsSchema.hpp.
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

} // namespace veltrane::settings
