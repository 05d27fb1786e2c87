#pragma once

#include <string_view>

namespace veltrane {

// The text without the given characters at either end.
inline std::string_view trimmed(std::string_view text, std::string_view characters) {
    const auto first = text.find_first_not_of(characters);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(characters) - first + 1);
}

inline constexpr std::string_view blanksAndTabs = " \t";
inline constexpr std::string_view whiteSpaceAndLineBreaks = " \t\n\r\v\f";

} // namespace veltrane
