#pragma once

#include <string_view>
#include <vector>

namespace veltrane {

// The parts between separators: "14..1" at '.' gives "14", "" and "1"; "" gives one empty part.
inline std::vector<std::string_view> splitAt(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (auto at = text.find(separator); at != std::string_view::npos; at = text.find(separator)) {
        parts.push_back(text.substr(0, at));
        text.remove_prefix(at + 1);
    }
    parts.push_back(text);
    return parts;
}

// The same with the empty parts dropped: "14..1" gives "14" and "1"; "" gives none.
inline std::vector<std::string_view> splitDroppingEmpty(std::string_view text, char separator) {
    auto parts = splitAt(text, separator);
    std::erase_if(parts, [](std::string_view part) { return part.empty(); });
    return parts;
}

} // namespace veltrane
