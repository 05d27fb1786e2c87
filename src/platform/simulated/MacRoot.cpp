#include "platform/simulated/MacRoot.hpp"

#include <string_view>
#include <sys/stat.h>

namespace veltrane::platform::simulated {
namespace {

// The folder that holds the file or folder `path` names, by its text: "/" holds "/a".
std::string_view folderOf(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

} // namespace

// By the path's text, which every command's start walks.
std::optional<std::filesystem::path> findMacRoot(const std::filesystem::path& executable) {
    constexpr std::string_view systemVersion = "/System/Library/CoreServices/SystemVersion.plist";
    const std::string_view text = executable.native();
    if (!text.starts_with('/')) {
        return std::nullopt;
    }
    std::string candidate;
    for (auto folder = folderOf(text);; folder = folderOf(folder)) {
        candidate.assign(folder).append(systemVersion);
        struct stat found {};
        if (::stat(candidate.c_str(), &found) == 0 && S_ISREG(found.st_mode)) {
            return folder.empty() ? std::filesystem::path("/") : std::filesystem::path(folder);
        }
        if (folder.empty()) {
            return std::nullopt;
        }
    }
}

std::string bundleMacPath(const std::filesystem::path& root,
                          const std::filesystem::path& executable) {
    const auto bundle = folderOf(folderOf(folderOf(executable.native())));
    const std::size_t rootLength = root.native() == "/" ? 0 : root.native().size();
    return std::string(bundle.substr(rootLength));
}

} // namespace veltrane::platform::simulated
