#include "settings_window/model/HostPaths.hpp"

#include <algorithm>

namespace veltrane::settings_window {

std::optional<std::string> macPathOfHostPath(const platform::MacPaths& paths,
                                             const std::filesystem::path& host) {
    const auto below = host.lexically_normal().lexically_relative(paths.root().lexically_normal());
    if (below.empty() || std::ranges::find(below, "..") != below.end()) {
        return std::nullopt;
    }
    std::string mac;
    for (const auto& part : below) {
        if (!part.empty() && part != ".") {
            mac += "/" + part.string();
        }
    }
    return mac.empty() ? "/" : mac;
}

} // namespace veltrane::settings_window
