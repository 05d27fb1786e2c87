#include "platform/simulated/MachinePlist.hpp"

#include "platform/PlistFiles.hpp"

namespace veltrane::platform::simulated {

std::optional<std::string> readPlistString(const std::filesystem::path& file,
                                           std::string_view key) {
    const auto dictionary = readPlistDictionary(file);
    return dictionary ? plist::valueOf<std::string>(*dictionary, key) : std::nullopt;
}

} // namespace veltrane::platform::simulated
