#pragma once

#include <string_view>

namespace veltrane::settings_window {

// The outside pages the Settings window links to.
inline constexpr std::string_view nudgeWikiAddress =
    "https://github.com/macadmins/nudge/wiki/optionalFeatures";
inline constexpr std::string_view notifierRebrandingAddress =
    "https://github.com/IBM/mac-ibm-notifications/wiki/Rebranding";
inline constexpr std::string_view notifierProfileAddress =
    "https://github.com/IBM/mac-ibm-notifications/wiki/Notification-Settings-Configuration-Profile";

} // namespace veltrane::settings_window
