#include "platform/simulated/MacRoot.hpp"

#include <system_error>

namespace veltrane::platform::simulated {

std::optional<std::filesystem::path> findMacRoot(const std::filesystem::path& executable) {
    for (auto folder = executable.parent_path();; folder = folder.parent_path()) {
        std::error_code ignored;
        if (std::filesystem::is_regular_file(
                folder / "System/Library/CoreServices/SystemVersion.plist", ignored)) {
            return folder;
        }
        if (folder == folder.parent_path()) {
            return std::nullopt;
        }
    }
}

std::string bundleMacPath(const std::filesystem::path& root,
                          const std::filesystem::path& executable) {
    const auto bundle = executable.parent_path().parent_path().parent_path();
    return "/" + bundle.lexically_relative(root).string();
}

} // namespace veltrane::platform::simulated
