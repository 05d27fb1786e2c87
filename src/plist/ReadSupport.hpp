#pragma once

#include "plist/Codec.hpp"

#include <cstddef>
#include <string>
#include <string_view>

// What the XML and binary readers share for saying where a value went wrong.
namespace veltrane::plist::detail {

// Containers nest at most this deep, as on the platform; deeper input would exhaust the stack.
inline constexpr int kMaxDepth = 512;

// Key paths in messages read like Main_Settings[0].enforceUpdateOnDay; the root is the empty path.
inline std::string childPath(std::string_view parent, std::string_view key) {
    std::string path(parent);
    if (!path.empty()) {
        path += '.';
    }
    path += key;
    return path;
}

inline std::string childPath(std::string_view parent, std::size_t index) {
    return std::string(parent) + '[' + std::to_string(index) + ']';
}

// Whether a message names the keys inside the container at `parent`: always while values are
// quoted; when they are withheld, only the root's own, as what lies deeper is an item's value.
inline bool namesKeysIn(std::string_view parent, ValueText valueText) {
    return valueText == ValueText::quoted || parent.empty();
}

// The path of a child as messages name it: no deeper than namesKeysIn allows.
template <class Key>
std::string shownChildPath(std::string_view parent, const Key& key, ValueText valueText) {
    return namesKeysIn(parent, valueText) ? childPath(parent, key) : std::string(parent);
}

// ASCII case-insensitive equality, for the few names the formats compare that way.
inline bool equalsIgnoringCase(std::string_view text, std::string_view other) {
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (text.size() != other.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (lower(text[i]) != lower(other[i])) {
            return false;
        }
    }
    return true;
}

// Text as it appears in a message: quoted, and cut short so a huge element cannot flood a log.
inline std::string quoted(std::string_view text) {
    constexpr std::size_t kLongest = 40;
    if (text.size() <= kLongest) {
        return '"' + std::string(text) + '"';
    }
    std::size_t cut = kLongest;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut; // never split a UTF-8 sequence
    }
    return '"' + std::string(text.substr(0, cut)) + "\"...";
}

} // namespace veltrane::plist::detail
