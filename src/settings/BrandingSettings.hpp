#pragma once

#include <optional>
#include <string>

namespace veltrane::settings {

// The Branding_Settings dictionary of the settings property list, field for field.
// A std::optional field is an optional key: absent stays absent, never false or empty. The keys,
// their order, the default file's values and their meanings are in SettingsSchema.hpp.
struct BrandingSettings {
    std::optional<std::string> customNotiferLocation;
    std::optional<std::string> customLogoLocation;
    std::optional<std::string> customNotificationIconLocation;
    std::optional<std::string> customEnrollmentMessage;
    friend bool operator==(const BrandingSettings&, const BrandingSettings&) = default;
};

} // namespace veltrane::settings
