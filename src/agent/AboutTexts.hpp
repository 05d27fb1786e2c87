#pragma once

#include "platform/PlatformFwd.hpp"

#include <string>
#include <string_view>

namespace veltrane::agent {

// The About window's lines, read anew from the bundle at each opening.
struct AboutTexts {
    std::string name;     // CFBundleName, else CFBundleDisplayName, else "Veltrane"
    std::string version;  // "Version " and CFBundleShortVersionString
    std::string nudge;    // "Nudge " and its version
    std::string notifier; // "IBM Notifier " and its version
    friend bool operator==(const AboutTexts&, const AboutTexts&) = default;
};

AboutTexts aboutTexts(const platform::Platform& mac);

// The short version of <bundle>/Contents/Resources/<name>.app; "Not found" without one.
std::string resourceAppVersion(const platform::Platform& mac, std::string_view name);

} // namespace veltrane::agent
