#pragma once

#include <algorithm>
#include <string_view>

namespace veltrane {

// Whether `text` holds `needle` when ASCII letters are compared without regard to case. Enough for
// the ASCII markers of tools' output and service replies; other characters must match exactly.
inline bool containsIgnoringAsciiCase(std::string_view text, std::string_view needle) {
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return needle.empty() ||
           std::search(text.begin(), text.end(), needle.begin(), needle.end(),
                       [&](char a, char b) { return lower(a) == lower(b); }) != text.end();
}

} // namespace veltrane
