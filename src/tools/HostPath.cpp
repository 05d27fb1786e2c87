#include "tools/HostPath.hpp"

#include <algorithm>

namespace veltrane::tools {

std::optional<std::string> macPathOf(const platform::MacPaths& paths,
                                     const std::filesystem::path& host) {
    if (!host.is_absolute()) {
        return std::nullopt;
    }
    const auto below = host.lexically_normal().lexically_relative(paths.root().lexically_normal());
    if (below.empty() || std::ranges::find(below, "..") != below.end()) {
        return std::nullopt;
    }
    auto path = "/" + below.string();
    if (path == "/.") {
        return "/";
    }
    while (path.size() > 1 && path.ends_with('/')) {
        path.pop_back();
    }
    return path;
}

} // namespace veltrane::tools
