#include "agent/AboutTexts.hpp"

#include "platform/Platform.hpp"
#include "settings/BundleInfo.hpp"

namespace veltrane::agent {

std::string resourceAppVersion(const platform::Platform& mac, std::string_view name) {
    return settings::bundleInfoText(mac,
                                    mac.paths.bundleResources() + "/" + std::string(name) + ".app",
                                    "CFBundleShortVersionString")
        .value_or("Not found");
}

AboutTexts aboutTexts(const platform::Platform& mac) {
    const auto info = settings::readBundleInfo(mac, mac.paths.bundle());
    auto name = plist::valueOf<std::string>(info, "CFBundleName");
    if (!name) {
        name = plist::valueOf<std::string>(info, "CFBundleDisplayName");
    }
    return {
        name.value_or("Veltrane"),
        "Version " + plist::valueOf<std::string>(info, "CFBundleShortVersionString").value_or(""),
        "Nudge " + resourceAppVersion(mac, "Nudge"),
        "IBM Notifier " + resourceAppVersion(mac, "Veltrane Notifier"),
    };
}

} // namespace veltrane::agent
