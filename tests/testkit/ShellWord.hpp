#pragma once

#include <string>

namespace veltrane::testing {

// The text as one word of a shell's command line.
inline std::string shellWord(const std::string& text) {
    std::string word = "'";
    for (const char c : text) {
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return word + "'";
}

} // namespace veltrane::testing
