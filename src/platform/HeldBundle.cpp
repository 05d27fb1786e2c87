#include "platform/HeldBundle.hpp"

#include <fcntl.h>
#include <sys/stat.h>

namespace veltrane::platform {

std::vector<BundlePart> bundleParts(const HeldBundle& bundle) {
    const int folder = bundle.folder.descriptor();
    const auto found = [&](const std::string& below) -> std::optional<BundlePart::Found> {
        struct stat part {};
        const int read = below.empty()
                             ? ::fstat(folder, &part)
                             : ::fstatat(folder, below.c_str(), &part, AT_SYMLINK_NOFOLLOW);
        if (read != 0) {
            return std::nullopt;
        }
        return BundlePart::Found{part.st_uid, part.st_mode};
    };
    const auto executable = "Contents/MacOS/" + bundle.executable;
    std::vector<BundlePart> parts;
    for (const auto& [name, below] : {std::pair<std::string, std::string>{"the bundle folder", ""},
                                      {"Contents", "Contents"},
                                      {"Contents/MacOS", "Contents/MacOS"},
                                      {"Contents/Resources", "Contents/Resources"},
                                      {executable, executable}}) {
        parts.push_back({name, found(below)});
    }
    return parts;
}

std::string notRunning(std::string_view bundle, std::string_view why) {
    return "Not running " + std::string(bundle) + ": " + std::string(why) + ".";
}

} // namespace veltrane::platform
