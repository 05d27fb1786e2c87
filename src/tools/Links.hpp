#pragma once

#include "platform/Platform.hpp"

#include <string_view>

namespace veltrane::tools {

inline constexpr std::string_view supportMailbox = "veltrane-support@dorvik.com";
inline constexpr std::string_view documentationAddress = "https://dorvik.com/veltrane/docs/";
inline constexpr std::string_view supportMailAddress = "mailto:veltrane-support@dorvik.com";
inline constexpr std::string_view nudgeWikiAddress =
    "https://github.com/macadmins/nudge/wiki/optionalFeatures";

// Hands the address to the system's default handler (/usr/bin/open), not waited for; the result
// is not looked at.
void openLink(const platform::Platform& mac, std::string_view address);

} // namespace veltrane::tools
