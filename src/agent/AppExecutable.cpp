#include "agent/AppExecutable.hpp"

#include "platform/PlistFiles.hpp"

#include <filesystem>
#include <optional>

namespace veltrane::agent {
namespace {

std::optional<std::string> declaredExecutable(const platform::Platform& mac,
                                              std::string_view bundle) {
    const auto info =
        platform::readPlistDictionary(mac.paths.file(std::string(bundle) + "/Contents/Info.plist"));
    return info ? plist::valueOf<std::string>(*info, "CFBundleExecutable") : std::nullopt;
}

} // namespace

std::string bundleExecutableName(const platform::Platform& mac, std::string_view bundle) {
    if (auto declared = declaredExecutable(mac, bundle); declared && !declared->empty()) {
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
