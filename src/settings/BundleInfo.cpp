/*
 * Reads a bundle's Info.plist through the platform's path mapping. Any failure becomes an empty
 * dictionary, so bundleInfoText can look up a key without a separate missing-file case.
 */
#include "settings/BundleInfo.hpp"

#include "platform/Platform.hpp"
#include "platform/PlistFiles.hpp"

namespace veltrane::settings {

plist::Dictionary readBundleInfo(const platform::Platform& mac, std::string_view bundle) {
    auto info =
        platform::readPlistDictionary(mac.paths.file(std::string(bundle) + "/Contents/Info.plist"));
    return info ? std::move(*info) : plist::Dictionary{};
}

std::optional<std::string> bundleInfoText(const platform::Platform& mac, std::string_view bundle,
                                          std::string_view key) {
    return plist::valueOf<std::string>(readBundleInfo(mac, bundle), key);
}

} // namespace veltrane::settings
