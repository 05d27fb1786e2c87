#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace veltrane {

// One character of UTF-8 text: its code point and how many bytes write it.
struct Utf8Character {
    char32_t codePoint;
    std::size_t length;
    friend bool operator==(const Utf8Character&, const Utf8Character&) = default;
};

// The well-formed character that starts at `at` (< text.size()); none when the bytes there are
// no such character: an overlong form, a surrogate, a code point past U+10FFFF, a cut sequence or
// a byte that starts none.
std::optional<Utf8Character> utf8CharacterAt(std::string_view text, std::size_t at);

// Well-formed UTF-8: every character as utf8CharacterAt reads one.
bool isValidUtf8(std::string_view text);

// How much of `text` is left without the first bytes of a character that its end cuts short, so
// that the start of a text kept to some length decodes as the whole text did.
std::size_t lengthOfWholeCharacters(std::string_view text);

} // namespace veltrane
