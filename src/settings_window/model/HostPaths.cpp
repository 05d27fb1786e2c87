#include "settings_window/model/HostPaths.hpp"

#include <algorithm>
#include <system_error>

namespace veltrane::settings_window {
namespace {

std::optional<std::string> below(const std::filesystem::path& root,
                                 const std::filesystem::path& host) {
    const auto relative = host.lexically_normal().lexically_relative(root.lexically_normal());
    if (relative.empty() || std::ranges::find(relative, "..") != relative.end()) {
        return std::nullopt;
    }
    std::string mac;
    for (const auto& part : relative) {
        if (!part.empty() && part != ".") {
            mac += "/" + part.string();
        }
    }
    return mac.empty() ? "/" : mac;
}

} // namespace

std::optional<std::string> macPathOfHostPath(const platform::MacPaths& paths,
                                             const std::filesystem::path& host) {
    if (auto mac = below(paths.root(), host)) {
        return mac;
    }
    // A panel may name the file by its real path, through the links on the way to the root.
    std::error_code error;
    const auto root = std::filesystem::weakly_canonical(paths.root(), error);
    const auto file = error ? host : std::filesystem::weakly_canonical(host, error);
    return error ? std::nullopt : below(root, file);
}

} // namespace veltrane::settings_window
