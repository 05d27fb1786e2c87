#include "platform/simulated/MachinePlist.hpp"

#include "platform/Files.hpp"
#include "plist/Codec.hpp"

namespace veltrane::platform::simulated {

std::optional<plist::Dictionary> readPlistDictionary(const std::filesystem::path& file) {
    const auto data = readFile(file);
    if (!data) {
        return std::nullopt;
    }
    auto root = plist::parse(*data);
    if (!root || !root->is<plist::Dictionary>()) {
        return std::nullopt;
    }
    return std::move(*root->as<plist::Dictionary>());
}

std::optional<std::string> readPlistString(const std::filesystem::path& file,
                                           std::string_view key) {
    const auto dictionary = readPlistDictionary(file);
    if (!dictionary) {
        return std::nullopt;
    }
    const auto found = dictionary->find(key);
    if (found == dictionary->end() || !found->second.is<std::string>()) {
        return std::nullopt;
    }
    return *found->second.as<std::string>();
}

} // namespace veltrane::platform::simulated
