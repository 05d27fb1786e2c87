#pragma once

#include <string_view>
#include <vector>

namespace veltrane {

// The parts between separators, empty parts dropped: "14..1" at '.' gives "14" and "1".
inline std::vector<std::string_view> splitDroppingEmpty(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    while (!text.empty()) {
        const auto at = text.find(separator);
        if (const auto part = text.substr(0, at); !part.empty()) {
            parts.push_back(part);
        }
        text.remove_prefix(at == std::string_view::npos ? text.size() : at + 1);
    }
    return parts;
}

} // namespace veltrane
