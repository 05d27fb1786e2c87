#include "settings/BundleInfo.hpp"

#include "platform/Files.hpp"
#include "plist/Codec.hpp"

namespace veltrane::settings {

plist::Dictionary readBundleInfo(const platform::Platform& mac, std::string_view bundle) {
    const auto data =
        platform::readFile(mac.paths.onHost(std::string(bundle) + "/Contents/Info.plist"));
    const auto root = data ? plist::parse(*data) : Expected<plist::Value>(data.error());
    const auto* dictionary = root ? root->as<plist::Dictionary>() : nullptr;
    return dictionary ? *dictionary : plist::Dictionary{};
}

std::optional<std::string> bundleInfoText(const platform::Platform& mac, std::string_view bundle,
                                          std::string_view key) {
    return plist::valueOf<std::string>(readBundleInfo(mac, bundle), key);
}

} // namespace veltrane::settings
