#pragma once

#include <string_view>

// The outside addresses the application sends its users to, in one place for the agent, the
// Settings window and the tools.
namespace veltrane::agent {

// The support mailbox, as the texts name it, and as the address a mail application opens.
inline constexpr std::string_view supportMailbox = "support@dorvik.com";
inline constexpr std::string_view supportMailAddress = "mailto:support@dorvik.com";
static_assert(supportMailAddress.ends_with(supportMailbox));

inline constexpr std::string_view documentationAddress = "https://dorvik.com/veltrane/docs/";
inline constexpr std::string_view nudgeWikiAddress =
    "https://github.com/macadmins/nudge/wiki/optionalFeatures";
// The notifier project's pages on rebranding it and on its notifications' profile.
inline constexpr std::string_view notifierRebrandingAddress =
    "https://github.com/IBM/mac-ibm-notifications/wiki/Rebranding";
inline constexpr std::string_view notifierProfileAddress =
    "https://github.com/IBM/mac-ibm-notifications/wiki/Notification-Settings-Configuration-Profile";

} // namespace veltrane::agent
