#include "platform/MacPaths.hpp"

namespace veltrane::platform {

MacPaths::MacPaths(std::filesystem::path root, std::string bundle)
    : root_(std::move(root)), bundle_(std::move(bundle)) {}

std::filesystem::path MacPaths::onHost(std::string_view macPath) const {
    while (macPath.starts_with('/')) {
        macPath.remove_prefix(1);
    }
    return root_ / macPath;
}

bool MacPaths::exists(std::string_view macPath) const {
    std::error_code error;
    return !macPath.empty() && std::filesystem::exists(onHost(macPath), error);
}

} // namespace veltrane::platform
