#include "platform/MacPaths.hpp"

namespace veltrane::platform {
namespace {

std::string_view withoutLeadingSlashes(std::string_view path) {
    while (path.starts_with('/')) {
        path.remove_prefix(1);
    }
    return path;
}

} // namespace

MacPaths::MacPaths(std::filesystem::path root, std::string bundle)
    : root_(std::move(root)), bundle_(std::move(bundle)) {}

MacPaths::MacPaths(std::filesystem::path root, HeldBundle bundle)
    : root_(std::move(root)), bundle_(bundle.folder.path().shown), held_(std::move(bundle)) {}

std::optional<std::string_view> MacPaths::belowHeldBundle(std::string_view macPath) const {
    if (!held_) {
        return std::nullopt;
    }
    const auto path = withoutLeadingSlashes(macPath);
    const auto bundle = withoutLeadingSlashes(bundle_);
    if (!path.starts_with(bundle) || (path.size() > bundle.size() && path[bundle.size()] != '/')) {
        return std::nullopt;
    }
    return withoutLeadingSlashes(path.substr(bundle.size()));
}

std::filesystem::path MacPaths::onHost(std::string_view macPath) const {
    if (const auto below = belowHeldBundle(macPath)) {
        const auto& folder = held_->folder.path().onHost;
        return below->empty() ? folder : folder / *below;
    }
    return root_ / withoutLeadingSlashes(macPath);
}

MacPaths::ForChild MacPaths::forChild(std::string_view macPath) const {
    const auto below = belowHeldBundle(macPath);
    if (!below) {
        return {std::string(macPath)};
    }
    return {below->empty() ? std::string(".") : "./" + std::string(*below), &held_->folder};
}

bool MacPaths::exists(std::string_view macPath) const {
    std::error_code error;
    return !macPath.empty() && std::filesystem::exists(onHost(macPath), error);
}

} // namespace veltrane::platform
