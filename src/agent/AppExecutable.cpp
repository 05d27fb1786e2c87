#include "agent/AppExecutable.hpp"

#include "platform/Platform.hpp"
#include "settings/BundleInfo.hpp"

#include <filesystem>
#include <optional>

namespace veltrane::agent {

std::string bundleExecutableName(const platform::Platform& mac, std::string_view bundle) {
    if (auto declared = settings::bundleInfoText(mac, bundle, "CFBundleExecutable");
        declared && !declared->empty()) {
        return std::move(*declared);
    }
    while (bundle.ends_with('/')) {
        bundle.remove_suffix(1);
    }
    if (auto stem = std::filesystem::path(bundle).stem().string(); !stem.empty()) {
        return stem;
    }
    return "Veltrane";
}

std::string appExecutablePath(const platform::Platform& mac) {
    const auto& bundle = mac.paths.bundle();
    return bundle + "/Contents/MacOS/" + bundleExecutableName(mac, bundle);
}

} // namespace veltrane::agent
